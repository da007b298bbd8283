#include "vlkGen/kefCrypt.h"

#include <memory>
#include <utility>

#include "platform/base/errors/Error.h"
#include "platform/base/values/ByteArrays.h"
#include "src/gen/crypt/BarcodePatterns.h"
#include "src/gen/crypt/Base64Bridge.h"
#include "src/gen/crypt/CompressionContainer.h"
#include "src/gen/crypt/CryptBlock.h"
#include "src/gen/crypt/HashServices.h"
#include "src/gen/crypt/TextCodings.h"
#include "src/gen/ports/Language.h"
#include "src/gen/ports/MessageBoxes.h"
#include "src/gen/ports/SharedObjects.h"
#include "vlkR0000/kefResource.h"

using platform::ByteArrayVariant;
using platform::BytesOfVariant;

namespace vlkGen {


// The type library's enumerations are the coding modules' own.
static_assert(Long(UseStdCode) == detail::UseStdCode && Long(UnCoded) == detail::UnCoded &&
              Long(base64) == detail::base64 && Long(XMLlike) == detail::XMLlike &&
              Long(XMLlite) == detail::XMLlite && Long(URLEncoded) == detail::URLEncoded);
static_assert(Long(UseStdCompression) == detail::UseStdCompression && Long(uncompressed) == detail::uncompressed &&
              Long(Huffman) == detail::Huffman && Long(RLE) == detail::RLE && Long(deflate) == detail::deflate);
static_assert(Long(CALG_MD2) == detail::CALG_MD2 && Long(CALG_SHA1) == detail::CALG_SHA1 &&
              Long(CALG_MAC) == detail::CALG_MAC && Long(CALG_KEF) == detail::CALG_KEF &&
              Long(CALG_KEFMD5) == detail::CALG_KEFMD5 && Long(CALG_UKEF) == detail::CALG_UKEF &&
              Long(CALG_UKEFMD5) == detail::CALG_UKEFMD5);

namespace {

constexpr Long TextUnsupportedCoding = 3491;
constexpr Long TextAboutFirst = 3479;  // 3479 to 3489: the about page
constexpr Long TextAboutCaption = 3490;

detail::kefCodeMethods codingOf(kefCodeMethods type) { return static_cast<detail::kefCodeMethods>(type); }
detail::kefCompressionMethods methodOf(kefCompressionMethods method) {
    return static_cast<detail::kefCompressionMethods>(method);
}

bool isSupportedCoding(kefCodeMethods type) {
    return type == UnCoded || type == base64 || type == XMLlike || type == XMLlite || type == URLEncoded;
}

// The language object may be missing (no language library installed); its
// texts are then the empty text, and the unsupported coding falls back to
// the German wording, the only one the tables carry.
bool languageAvailable() {
    try {
        return bool(SharedLanguage());
    } catch (const platform::Error&) {
        return false;
    }
}

Text languageTextOrEmpty(Long id) { return languageAvailable() ? LanguageText(id) : Text(); }

Text htmlEscaped(const Text& text) { return detail::EncodeXmlEntities(text, false); }

kefCodeMethods codingArg(const Variant& v) { return static_cast<kefCodeMethods>(v.toLong()); }
kefCompressionMethods methodArg(const Variant& v) { return static_cast<kefCompressionMethods>(v.toLong()); }
caAID algorithmArg(const Variant& v) { return static_cast<caAID>(v.toLong()); }

}  // namespace

kefCrypt::kefCrypt() {
    // Builds the thread's two fixed key schedules with the first object.
    detail::keyScheduleCount();
}

kefCrypt::~kefCrypt() = default;

Text kefCrypt::ClassVersion() const { return detail::kCryptClassVersion; }

void kefCrypt::AboutBox() {
    Text html = u"<html><body><h3>" + htmlEscaped(languageTextOrEmpty(TextAboutFirst)) + u"</h3><p>" +
                htmlEscaped(languageTextOrEmpty(TextAboutFirst + 1)) + u"</p><ul>";
    for (Long id = TextAboutFirst + 2; id <= TextAboutFirst + 5; ++id)
        html += u"<li>" + htmlEscaped(languageTextOrEmpty(id)) + u"</li>";
    html += u"</ul><p>" + htmlEscaped(languageTextOrEmpty(TextAboutFirst + 6)) + u"</p><table><tr>";
    for (Long id = TextAboutFirst + 7; id <= TextAboutFirst + 9; ++id)
        html += u"<th>" + htmlEscaped(languageTextOrEmpty(id)) + u"</th>";
    html += u"</tr>";
    for (const detail::BlowfishTestVector& v : detail::blowfishTestVectors())
        html += u"<tr><td>" + Text(v.key) + u"</td><td>" + Text(v.plain) + u"</td><td>" + Text(v.cipher) +
                u"</td></tr>";
    html += u"</table><p>" + htmlEscaped(languageTextOrEmpty(TextAboutFirst + 10)) + u" <b>" +
            (TestInternally() ? Text(u"ALL VECTORS OK") : Text(u"VECTORS FAILED")) + u"</b></p></body></html>";
    const Text caption = languageTextOrEmpty(TextAboutCaption);
    messageBoxes().HTMLBox(html, caption);
}

bool kefCrypt::CryptTEST(const Text& pKey, const Text& pBytes, const Text& pResult) {
    return detail::CryptTEST(pKey, pBytes, pResult);
}

void kefCrypt::Code(Text& pString, kefCodeMethods pType) {
    if (!isSupportedCoding(pType)) {
        const Text description =
            languageAvailable() ? LanguageText(TextUnsupportedCoding) : Text(detail::kUnsupportedCoding);
        platform::raise(detail::kUnsupportedCodingError, Text(ClassName), description);
    }
    detail::Code(pString, codingOf(pType));
}

Text kefCrypt::CreateHashCode(const Text& Information, caAID Algorythm, bool pBase64) {
    return detail::CreateHashCode(Information, static_cast<detail::caAID>(Algorythm), pBase64);
}

Text kefCrypt::CreateHashCodeFromFile(const Text& pFileName, caAID pAlgorythm) {
    return detail::CreateHashCodeFromFile(pFileName, static_cast<detail::caAID>(pAlgorythm));
}

void kefCrypt::Decode(Text& pString, kefCodeMethods pType) { detail::Decode(pString, codingOf(pType)); }

void kefCrypt::DeCodeBA(Bytes& pBytes, kefCodeMethods pType) { detail::DeCodeBA(pBytes, codingOf(pType)); }

Currency kefCrypt::CompressString(Text& pString, kefCompressionMethods pCompressMethod, kefCodeMethods pCodeType) {
    return detail::CompressString(pString, methodOf(pCompressMethod), codingOf(pCodeType));
}

Currency kefCrypt::CompressByteArray(Bytes& pBytes, kefCompressionMethods pCompressMethod) {
    return detail::CompressByteArray(pBytes, methodOf(pCompressMethod));
}

Currency kefCrypt::DecompressString(Text& pString, Currency& pOrigSize, kefCompressionMethods pCompressMethod,
                                    kefCodeMethods pCodeType) {
    return detail::DecompressString(pString, pOrigSize, methodOf(pCompressMethod), codingOf(pCodeType));
}

Currency kefCrypt::DecompressByteArray(Bytes& pBytes, kefCompressionMethods pCompressMethod) {
    return detail::DecompressByteArray(pBytes, methodOf(pCompressMethod));
}

Text kefCrypt::BitCode(const Text& pStr, ObjectRef /*frm*/) { return detail::BitCode(pStr); }

Text kefCrypt::encodeCODE39(const Text& pText) { return detail::encodeCODE39(pText); }
Text kefCrypt::encodeCODE93(const Text& pText) { return detail::encodeCODE93(pText); }
Text kefCrypt::encodeEAN13(Text& pText) { return detail::encodeEAN13(pText); }

Text kefCrypt::SimpleCrypt(const Text& pString) { return detail::SimpleCrypt(pString); }
Text kefCrypt::SimpleDecrypt(const Text& pString) { return detail::SimpleDecrypt(pString); }

Text kefCrypt::Combine(const Text& pString1, const Text& pString2, bool pDev) {
    return detail::Combine(pString1, pString2, pDev);
}

Text kefCrypt::Crypt(const Text& pString, bool pBase64, const Text& pKeyName, kefCompressionMethods pCompressMethod) {
    return detail::Crypt(pString, pBase64, pKeyName, methodOf(pCompressMethod));
}

Bytes kefCrypt::CryptBA(const Bytes& pBytes, const Text& pKeyName, kefCompressionMethods pCompressMethod) {
    return detail::CryptBA(pBytes, pKeyName, methodOf(pCompressMethod));
}

Text kefCrypt::DeCrypt(const Text& pString, bool pBase64, const Text& pKeyName,
                       kefCompressionMethods pCompressMethod) {
    return detail::DeCrypt(pString, pBase64, pKeyName, methodOf(pCompressMethod));
}

Bytes kefCrypt::DeCryptBA(Bytes& pBytes, bool pBase64, const Text& pKeyName, kefCompressionMethods pCompressMethod) {
    return detail::DeCryptBA(pBytes, pBase64, pKeyName, methodOf(pCompressMethod));
}

Text kefCrypt::Base64Code(const Text& pString) { return ResourceCoder().Base64Code(pString); }
void kefCrypt::Base64CodeFAST(Text& pString) { detail::Base64CodeFAST(pString); }
void kefCrypt::Base64CodeFASTBA(Text& bkString, Bytes& pBytes) { bkString = detail::Base64CodeFASTBA(pBytes); }
Text kefCrypt::Base64DeCode(const Text& pString) { return ResourceCoder().Base64DeCode(pString); }
void kefCrypt::Base64DeCodeFAST(Text& pString) { detail::Base64DeCodeFAST(pString); }
void kefCrypt::Base64DeCodeFASTBA(Text& pString, Bytes& bkBytes) {
    ResourceCoder().Base64DeCodeFASTBA(pString, bkBytes);
}

void kefCrypt::InitPassWD(const Text& pPWD, const Text& pKeyName) { detail::InitPassWD(pPWD, pKeyName); }

void kefCrypt::InitRadixTable(const Text& /*pTableString*/) {}

bool kefCrypt::TestInternally() { return detail::TestInternally(); }

void kefCrypt::XMLCode(Text& pText, bool pFullCoding) { detail::XMLCode(pText, pFullCoding); }
void kefCrypt::XMLDeCode(Text& pText, bool pFullCoding) { detail::XMLDeCode(pText, pFullCoding); }

const platform::com::DispatchTable* kefCrypt::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = kefCrypt;
    // Arguments by reference come back changed to the caller.
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"Creator", VbGet, [](C& c) { return c.Creator(); }},
        {u"Creator", VbLet, [](C& c, Args a) { c.Creator(a[0].toText()); }, 1},
        {u"AboutBox", VbMethod, [](C& c) { c.AboutBox(); }},
        {u"CryptTEST", VbMethod,
         [](C& c, Args a) { return c.CryptTEST(a[0].toText(), a[1].toText(), a[2].toText()); }, 3},
        {u"Code", VbMethod, [](C& c, Args a) {
             Text text = a[0].toText();
             c.Code(text, codingArg(a[1]));
             a[0] = Variant(std::move(text));
         }, 1, {Variant(Long(base64))}},
        {u"CreateHashCode", VbMethod,
         [](C& c, Args a) { return c.CreateHashCode(a[0].toText(), algorithmArg(a[1]), a[2].toBool()); }, 3},
        {u"CreateHashCodeFromFile", VbMethod,
         [](C& c, Args a) { return c.CreateHashCodeFromFile(a[0].toText(), algorithmArg(a[1])); }, 2},
        {u"Decode", VbMethod, [](C& c, Args a) {
             Text text = a[0].toText();
             c.Decode(text, codingArg(a[1]));
             a[0] = Variant(std::move(text));
         }, 1, {Variant(Long(base64))}},
        {u"DeCodeBA", VbMethod, [](C&, Args) {}, 1, {Variant(Long(base64))}},
        {u"CompressString", VbMethod, [](C& c, Args a) {
             Text text = a[0].toText();
             const Currency result = c.CompressString(text, methodArg(a[1]), codingArg(a[2]));
             a[0] = Variant(std::move(text));
             return result;
         }, 3},
        {u"CompressByteArray", VbMethod, [](C& c, Args a) {
             Bytes bytes = BytesOfVariant(a[0]);
             const Currency result = c.CompressByteArray(bytes, methodArg(a[1]));
             a[0] = ByteArrayVariant(bytes);
             return result;
         }, 2},
        {u"DecompressString", VbMethod, [](C& c, Args a) {
             Text text = a[0].toText();
             Currency size = a[1].toCurrency();
             const Currency result = c.DecompressString(text, size, methodArg(a[2]), codingArg(a[3]));
             a[0] = Variant(std::move(text));
             a[1] = Variant(size);
             return result;
         }, 4},
        {u"DecompressByteArray", VbMethod, [](C& c, Args a) {
             Bytes bytes = BytesOfVariant(a[0]);
             const Currency result = c.DecompressByteArray(bytes, methodArg(a[1]));
             a[0] = ByteArrayVariant(bytes);
             return result;
         }, 2},
        {u"BitCode", VbMethod, [](C& c, Args a) { return c.BitCode(a[0].toText()); }, 1, {Variant::missing()}},
        {u"encodeCODE39", VbMethod, [](C& c, Args a) { return c.encodeCODE39(a[0].toText()); }, 1},
        {u"encodeCODE93", VbMethod, [](C& c, Args a) { return c.encodeCODE93(a[0].toText()); }, 1},
        {u"encodeEAN13", VbMethod, [](C& c, Args a) {
             Text text = a[0].toText();
             Text modules = c.encodeEAN13(text);
             a[0] = Variant(std::move(text));
             return modules;
         }, 1},
        {u"SimpleCrypt", VbMethod, [](C& c, Args a) { return c.SimpleCrypt(a[0].toText()); }, 1},
        {u"SimpleDecrypt", VbMethod, [](C& c, Args a) { return c.SimpleDecrypt(a[0].toText()); }, 1},
        {u"Combine", VbMethod,
         [](C& c, Args a) { return c.Combine(a[0].toText(), a[1].toText(), a[2].toBool()); }, 3},
        {u"ClassVersion", VbGet, [](C& c) { return c.ClassVersion(); }},
        {u"Crypt", VbMethod, [](C& c, Args a) {
             return c.Crypt(a[0].toText(), a[1].toBool(), a[2].toText(), methodArg(a[3]));
         }, 4},
        {u"CryptBA", VbMethod, [](C& c, Args a) {
             return ByteArrayVariant(c.CryptBA(BytesOfVariant(a[0]), a[1].toText(), methodArg(a[2])));
         }, 3},
        {u"DeCrypt", VbMethod, [](C& c, Args a) {
             return c.DeCrypt(a[0].toText(), a[1].toBool(), a[2].toText(), methodArg(a[3]));
         }, 4},
        {u"DeCryptBA", VbMethod, [](C& c, Args a) {
             Bytes bytes = BytesOfVariant(a[0]);
             Variant result = ByteArrayVariant(c.DeCryptBA(bytes, a[1].toBool(), a[2].toText(), methodArg(a[3])));
             a[0] = ByteArrayVariant(bytes);
             return result;
         }, 4},
        {u"Base64Code", VbMethod, [](C& c, Args a) { return c.Base64Code(a[0].toText()); }, 1},
        {u"Base64CodeFAST", VbMethod, [](C& c, Args a) {
             Text text = a[0].toText();
             c.Base64CodeFAST(text);
             a[0] = Variant(std::move(text));
         }, 1},
        {u"Base64CodeFASTBA", VbMethod, [](C& c, Args a) {
             Text coded;
             Bytes bytes = BytesOfVariant(a[1]);
             c.Base64CodeFASTBA(coded, bytes);
             a[0] = Variant(std::move(coded));
             a[1] = ByteArrayVariant(bytes);
         }, 2},
        {u"Base64DeCode", VbMethod, [](C& c, Args a) { return c.Base64DeCode(a[0].toText()); }, 1},
        {u"Base64DeCodeFAST", VbMethod, [](C& c, Args a) {
             Text text = a[0].toText();
             c.Base64DeCodeFAST(text);
             a[0] = Variant(std::move(text));
         }, 1},
        {u"Base64DeCodeFASTBA", VbMethod, [](C& c, Args a) {
             Text text = a[0].toText();
             Bytes bytes = BytesOfVariant(a[1]);
             c.Base64DeCodeFASTBA(text, bytes);
             a[1] = ByteArrayVariant(bytes);
         }, 2},
        {u"InitPassWD", VbMethod, [](C& c, Args a) { c.InitPassWD(a[0].toText(), a[1].toText()); }, 2},
        {u"InitRadixTable", VbMethod, [](C& c, Args a) { c.InitRadixTable(a[0].toText()); }, 0,
         {Variant(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")}},
        {u"TestInternally", VbMethod, [](C& c) { return c.TestInternally(); }},
        {u"XMLCode", VbMethod, [](C& c, Args a) {
             Text text = a[0].toText();
             c.XMLCode(text, a[1].toBool());
             a[0] = Variant(std::move(text));
         }, 1, {Variant(false)}},
        {u"XMLDeCode", VbMethod, [](C& c, Args a) {
             Text text = a[0].toText();
             c.XMLDeCode(text, a[1].toBool());
             a[0] = Variant(std::move(text));
         }, 1, {Variant(false)}},
    });
    return &table;
}

}  // namespace vlkGen
