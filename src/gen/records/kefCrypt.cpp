#include "vlkGen/kefCrypt.h"

namespace vlkGen {

kefCrypt::kefCrypt() = default;
kefCrypt::~kefCrypt() = default;

Text kefCrypt::ClassVersion() const { return u"0001.0000.0003.0000"; }

Variant kefCrypt::AboutBox(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::CryptTEST(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::Code(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::CreateHashCode(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::CreateHashCodeFromFile(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::Decode(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::DeCodeBA(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::CompressString(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::CompressByteArray(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::DecompressString(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::DecompressByteArray(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::BitCode(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::encodeCODE39(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::encodeCODE93(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::encodeEAN13(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::SimpleCrypt(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::SimpleDecrypt(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::Combine(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::Crypt(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::CryptBA(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::DeCrypt(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::DeCryptBA(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::Base64Code(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::Base64CodeFAST(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::Base64CodeFASTBA(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::Base64DeCode(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::Base64DeCodeFAST(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::Base64DeCodeFASTBA(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::InitPassWD(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::InitRadixTable(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::TestInternally(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::XMLCode(Args) { unfinishedMember(ClassName); }
Variant kefCrypt::XMLDeCode(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
