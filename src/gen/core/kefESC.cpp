#include "vlkGen/kefESC.h"

namespace vlkGen {

kefESC::kefESC() = default;
kefESC::~kefESC() = default;

Text kefESC::ClassVersion() const { return Text(StdClassVersion); }

Variant kefESC::Ready(Args) { unfinishedMember(ClassName); }
void kefESC::let_Ready(Args) { unfinishedMember(ClassName); }
Variant kefESC::AppName(Args) { unfinishedMember(ClassName); }
void kefESC::let_AppName(Args) { unfinishedMember(ClassName); }
Variant kefESC::RecName(Args) { unfinishedMember(ClassName); }
void kefESC::let_RecName(Args) { unfinishedMember(ClassName); }
Variant kefESC::MsgFilter(Args) { unfinishedMember(ClassName); }
void kefESC::let_MsgFilter(Args) { unfinishedMember(ClassName); }
Variant kefESC::SMTPServer(Args) { unfinishedMember(ClassName); }
void kefESC::let_SMTPServer(Args) { unfinishedMember(ClassName); }
Variant kefESC::INIT(Args) { unfinishedMember(ClassName); }
Variant kefESC::IdentifyToServer(Args) { unfinishedMember(ClassName); }
Variant kefESC::LookUpClients(Args) { unfinishedMember(ClassName); }
Variant kefESC::SendEMail(Args) { unfinishedMember(ClassName); }
Variant kefESC::SendGenericInformation(Args) { unfinishedMember(ClassName); }
Variant kefESC::SendMessage(Args) { unfinishedMember(ClassName); }
Variant kefESC::DataArrival(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
