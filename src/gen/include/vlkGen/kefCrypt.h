#pragma once
// OTA_CRYPT: codings, compression, encryption, hashes and barcode patterns.
// Members that are not built yet keep their place and raise 9999.
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API kefCrypt : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefCrypt";

    kefCrypt();
    ~kefCrypt() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    Variant AboutBox(Args args = {});
    Variant CryptTEST(Args args = {});
    Variant Code(Args args = {});
    Variant CreateHashCode(Args args = {});
    Variant CreateHashCodeFromFile(Args args = {});
    Variant Decode(Args args = {});
    Variant DeCodeBA(Args args = {});
    Variant CompressString(Args args = {});
    Variant CompressByteArray(Args args = {});
    Variant DecompressString(Args args = {});
    Variant DecompressByteArray(Args args = {});
    Variant BitCode(Args args = {});
    Variant encodeCODE39(Args args = {});
    Variant encodeCODE93(Args args = {});
    Variant encodeEAN13(Args args = {});
    Variant SimpleCrypt(Args args = {});
    Variant SimpleDecrypt(Args args = {});
    Variant Combine(Args args = {});
    Text ClassVersion() const;
    Variant Crypt(Args args = {});
    Variant CryptBA(Args args = {});
    Variant DeCrypt(Args args = {});
    Variant DeCryptBA(Args args = {});
    Variant Base64Code(Args args = {});
    Variant Base64CodeFAST(Args args = {});
    Variant Base64CodeFASTBA(Args args = {});
    Variant Base64DeCode(Args args = {});
    Variant Base64DeCodeFAST(Args args = {});
    Variant Base64DeCodeFASTBA(Args args = {});
    Variant InitPassWD(Args args = {});
    Variant InitRadixTable(Args args = {});
    Variant TestInternally(Args args = {});
    Variant XMLCode(Args args = {});
    Variant XMLDeCode(Args args = {});

    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
};

}  // namespace vlkGen
