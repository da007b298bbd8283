#include "src/gen/crypt/OpenSslContext.h"

#include <openssl/crypto.h>
#include <openssl/provider.h>

namespace vlkGen::detail {

ossl_lib_ctx_st* codingLibraryContext() {
    static OSSL_LIB_CTX* const context = [] {
        OSSL_LIB_CTX* c = OSSL_LIB_CTX_new();
        if (c) {
            OSSL_PROVIDER_load(c, "default");
            OSSL_PROVIDER_load(c, "legacy");
        }
        return c;
    }();
    return context;
}

}  // namespace vlkGen::detail
