#include "src/shell/startup/modMain.h"

#include "platform/base/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "src/common/Operation.h"
#include "src/data/http/vlkHTTP.h"
#include "src/shell/startup/vlkCodeURL.h"
#include "src/shell/startup/vlkGUID.h"

namespace JUX {

using platform::Long;
using platform::Variant;
namespace com = platform::com;

vlkData::IVLKCode& URLCodec() {
    static vlkCodeURL codec;
    return codec;
}

std::shared_ptr<vlk::data::vlkHTTP> NewHTTP() {
    std::shared_ptr<vlk::data::vlkHTTP> http;
    vlk::common::Operation op{u"modMain", u"NewHTTP"};
    op.step([&] {
        http = std::make_shared<vlk::data::vlkHTTP>();
        http->SetRequestGUIDProviderGET(std::make_shared<vlkGUID>());
    });
    return http;
}

Text AddURLParameter(TextView iURL, const std::vector<Text>& iParameters) {
    Text result(iURL);
    vlk::common::Operation op{u"modMain", u"AddURLParameter"};
    op.step([&] {
        Text appended;
        for (const Text& parameter : iParameters) {
            size_t first = parameter.find(u'=');
            Text name = parameter.substr(0, first);
            Text value;
            if (first != Text::npos) value = parameter.substr(first + 1, parameter.find(u'=', first + 1) - first - 1);
            appended += u"&" + name + u"=" + URLCodec().EnCode(value, true);
        }
        if (!appended.empty() && iURL.find(u'?') == TextView::npos) appended[0] = u'?';
        result = Text(iURL) + appended;
    });
    return result;
}

Text gLegacyCID() {
    try {
        platform::ObjectRef creator = com::CreateObject(u"kefGenH.kefCreator");
        com::invoke(creator, u"Instance", com::VbMethod, {Variant(true)});
        platform::ObjectRef system =
            com::invoke(creator, u"GetNewObject", com::VbMethod, {Variant(Long(16))}).toObject();
        return com::invoke(system, u"IdentString", com::VbMethod, {Variant(true)}).toText();
    } catch (...) {
        // Every failure, 429 for the missing library first, answers empty.
        return {};
    }
}

}  // namespace JUX
