#include "src/data/tools/vlkHashMD5API.h"

#include <chrono>
#include <cmath>
#include <random>

#include "src/common/Operation.h"
#include "src/gen/crypt/PrivMD5.h"
#include "src/resources/base64/Base64.h"

namespace vlkData {

using vlk::common::Operation;
using vlkGen::detail::privMD5;

vlkHashMD5API::vlkHashMD5API() = default;

Text vlkHashMD5API::digestText() const {
    Text out(buffer_.size(), u'\0');
    for (size_t i = 0; i < buffer_.size(); ++i) out[i] = platform::ansiToChar(buffer_[i]);
    return out;
}

Text vlkHashMD5API::PublicSalt() const { return digestText(); }

void vlkHashMD5API::PublicSalt(TextView value) {
    Operation op{ClassName, u"PublicSalt"};
    op.step([&] {
        const Bytes bytes = platform::toAnsiBytes(value.substr(0, buffer_.size()));
        buffer_.fill(0);
        std::copy(bytes.begin(), bytes.end(), buffer_.begin());
    });
}

void vlkHashMD5API::SaltGenerate(Long& /*ioBits*/) {
    Operation op{ClassName, u"SaltGenerate"};
    op.step([&] {
        std::mt19937 generator(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        Text salt(buffer_.size(), u'\0');
        // nearbyint rounds halves to the even neighbour in the default mode.
        for (auto& c : salt) c = platform::ansiToChar(static_cast<Byte>(std::nearbyint(unit(generator) * 255.0)));
        PublicSalt(salt);
    });
}

Text vlkHashMD5API::Hash(TextView iData) {
    Operation op{ClassName, u"Hash"};
    op.step([&] {
        const Bytes data = vlk::base64::textBytes(iData, vlk::base64::Unmapped::Zero);
        buffer_ = privMD5::of(data.data(), data.size());
        lastDigest_ = digestText();
    });
    return lastDigest_;
}

Text vlkHashMD5API::HashBA(const Bytes& iData) {
    Text result;
    Operation op{ClassName, u"HashBA"};
    op.step([&] {
        buffer_ = privMD5::of(iData.data(), iData.size());
        result = digestText();
    });
    return result;
}

bool vlkHashMD5API::Matching(TextView iData, TextView iHash) { return Hash(iData) == iHash; }

bool vlkHashMD5API::MatchingBA(const Bytes& iData, TextView iHash) { return HashBA(iData) == iHash; }

}  // namespace vlkData
