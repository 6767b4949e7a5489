// Kept apart from the file floors so the bare list program, which only reads files, does not load OpenSSL.
#include "Floor.h"

#include <openssl/evp.h>

namespace modFloor {

bool DeriveKey(const std::string& sPassword, const std::string& sSalt, int iIterations, std::string& sKey) {
    sKey.assign(32, '\0');
    return PKCS5_PBKDF2_HMAC(sPassword.data(), static_cast<int>(sPassword.size()),
                             reinterpret_cast<const unsigned char*>(sSalt.data()), static_cast<int>(sSalt.size()),
                             iIterations, EVP_sha256(), 32, reinterpret_cast<unsigned char*>(sKey.data())) == 1;
}

} // namespace modFloor
