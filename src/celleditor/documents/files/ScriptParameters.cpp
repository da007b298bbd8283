// The page's script parameters as the label document stores them: the
// struc "Parameters" with the highest index N and the pairs K<i>, V<i>; and
// the values a host hands in beforehand.
#include "src/celleditor/documents/LabelDocuments.h"

#include "platform/base/conversion/Conversions.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/common/Operation.h"
#include "vlkCellEd/vlkCacheCollection.h"

namespace vlkCellEd {

using platform::CStr;

Text LabelDocuments::SerializeCacheCollection(vlkCacheCollection& iCollection) {
    Text result;
    vlk::common::Operation op = operation(u"SerializeCacheCollection");
    op.step([&] {
        result.clear();
        vlkGen::zofStruc& codec = services_.struc();
        const Long last = iCollection.MaxIndex();
        records::writeField(codec, result, u"N", CStr(last));
        for (Long i = 0; i <= last; ++i) {
            const Text key = iCollection.ItemName(i);
            records::writeField(codec, result, u"K" + CStr(i), key);
            records::writeField(codec, result, u"V" + CStr(i), iCollection.Item(key).toText());
        }
    });
    return result;
}

void LabelDocuments::DeSerializeCacheCollection(vlkCacheCollection& ioCollection, Text& iStruc) {
    vlk::common::Operation op = operation(u"DeSerializeCacheCollection");
    op.step([&] {
        vlkGen::zofStruc& codec = services_.struc();
        const Text last = records::field(codec, iStruc, u"N");
        if (!platform::IsNumeric(Variant(last))) return;
        const double count = platform::CDbl(Variant(last));
        // N comes from the document: the pairs the text really holds end
        // the loop, whatever N claims.
        for (Long i = 0; i <= count; ++i) {
            const Text key = u"K" + CStr(i);
            if (!records::fieldExists(codec, iStruc, key)) break;
            ioCollection.Add(Variant(records::field(codec, iStruc, u"V" + CStr(i))),
                             records::field(codec, iStruc, key));
        }
    });
}

void LabelDocuments::LoadPageParameters(Text& iText) {
    vlk::common::Operation op = operation(u"LoadPageParameters");
    op.step([&] {
        vlkGen::zofStruc& codec = services_.struc();
        Text rest = records::struc(codec, iText, u"Parameters");
        std::shared_ptr<vlkCacheCollection>& params = editor_.State().PageRec.Parameters;
        for (;;) {
            const Text name = records::property(codec, rest, u"Parameter", u"Name");
            if (name.empty()) return;
            if (!params) params = std::make_shared<vlkCacheCollection>();
            params->Add(Variant(records::field(codec, rest, u"Parameter")), name);
            // On from behind the field just read.
            constexpr TextView close = u"</Parameter>";
            const size_t end = rest.find(close);
            if (end == Text::npos) return;
            rest.erase(0, end + close.size());
        }
    });
}

}  // namespace vlkCellEd
