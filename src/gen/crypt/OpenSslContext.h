#pragma once
// The OpenSSL library context of the coding modules: the default provider
// plus the legacy one (MD4, RC4), kept apart from the process-wide default
// context so that no other component's OpenSSL use changes.
struct ossl_lib_ctx_st;

namespace vlkGen::detail {

// Never null once OpenSSL could create it; lives for the whole process.
ossl_lib_ctx_st* codingLibraryContext();

}  // namespace vlkGen::detail
