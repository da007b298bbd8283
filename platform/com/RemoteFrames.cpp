#include "platform/com/RemoteFrames.h"

#include <bit>
#include <cstring>

namespace platform::com::remote {

namespace {

constexpr uint8_t kOk = 0;
constexpr uint8_t kFailed = 1;
constexpr uint16_t kArrayFlag = static_cast<uint16_t>(VarType::Array);

[[noreturn]] void badData() { raise(kBadData, u"Remote", u"The stub received bad data."); }

class Writer {
public:
    void u8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void u16(uint16_t v) { fixed(v, 2); }
    void u32(uint32_t v) { fixed(v, 4); }
    void u64(uint64_t v) { fixed(v, 8); }
    void text(TextView t) {
        u32(static_cast<uint32_t>(t.size()));
        for (char16_t c : t) u16(c);
    }
    void variant(const Variant& v, int depth = 0) {
        const VarType type = v.type();
        if (v.isArray()) {
            array(v.array(), depth);
            return;
        }
        u16(static_cast<uint16_t>(type));
        scalar(type, v);
    }
    std::string take() { return std::move(bytes_); }

private:
    void fixed(uint64_t v, int size) {
        for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void array(const VArray& a, int depth) {
        if (depth >= kMaxNesting) raise(err::TypeMismatch);
        const VarType element = a.elementType();
        u16(static_cast<uint16_t>(kArrayFlag | static_cast<uint16_t>(element)));
        u8(static_cast<uint8_t>(a.dimensions()));
        for (const VArray::Bound& b : a.bounds()) {
            u32(static_cast<uint32_t>(b.lower));
            u32(static_cast<uint32_t>(b.count));
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (element == VarType::Variant) variant(a[i], depth + 1);
            else scalar(element, a[i]);
        }
    }
    // The contents of a value of that kind (no kind of its own).
    void scalar(VarType type, const Variant& v) {
        switch (type) {
        case VarType::Empty:
        case VarType::Null: return;
        case VarType::Integer: return u16(static_cast<uint16_t>(v.toInteger()));
        case VarType::Long: return u32(static_cast<uint32_t>(v.toLong()));
        case VarType::Single: return u32(std::bit_cast<uint32_t>(v.toSingle()));
        case VarType::Double: return u64(std::bit_cast<uint64_t>(v.toDouble()));
        case VarType::Currency: return u64(static_cast<uint64_t>(v.toCurrency().raw()));
        case VarType::Date: return u64(std::bit_cast<uint64_t>(v.toDate().value()));
        case VarType::String: return v.type() == VarType::String ? text(v.text()) : text(v.toText());
        case VarType::Error: return u32(static_cast<uint32_t>(v.errorCode()));
        case VarType::Boolean: return u8(v.toBool() ? 1 : 0);
        case VarType::Byte: return u8(v.toByte());
        case VarType::Object:
            // No reference crosses processes; Nothing is only a kind.
            if (v.toObject()) raise(err::TypeMismatch);
            return;
        default: raise(err::TypeMismatch);
        }
    }

    std::string bytes_;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    uint8_t u8() { return static_cast<uint8_t>(fixed(1)); }
    uint16_t u16() { return static_cast<uint16_t>(fixed(2)); }
    uint32_t u32() { return static_cast<uint32_t>(fixed(4)); }
    uint64_t u64() { return fixed(8); }
    Text text() {
        const uint32_t size = u32();
        if (size > rest_.size() / 2) badData();
        Text t(size, u'\0');
        for (uint32_t i = 0; i < size; ++i) t[i] = static_cast<char16_t>(u16());
        return t;
    }
    Variant variant(int depth = 0) {
        const uint16_t kind = u16();
        if (kind & kArrayFlag) return array(static_cast<VarType>(kind & ~kArrayFlag), depth);
        return scalar(static_cast<VarType>(kind));
    }
    void end() const {
        if (!rest_.empty()) badData();
    }
    size_t left() const { return rest_.size(); }

private:
    uint64_t fixed(int size) {
        if (rest_.size() < static_cast<size_t>(size)) badData();
        uint64_t v = 0;
        for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(rest_[static_cast<size_t>(i)]);
        rest_.remove_prefix(static_cast<size_t>(size));
        return v;
    }
    static bool isElementType(VarType t) {
        switch (t) {
        case VarType::Integer: case VarType::Long: case VarType::Single: case VarType::Double:
        case VarType::Currency: case VarType::Date: case VarType::String: case VarType::Object:
        case VarType::Error: case VarType::Boolean: case VarType::Byte: case VarType::Variant:
            return true;
        default:
            return false;
        }
    }
    Variant array(VarType element, int depth) {
        if (depth >= kMaxNesting || !isElementType(element)) badData();
        const uint8_t dimensions = u8();
        std::vector<VArray::Bound> bounds(dimensions);
        // Every element takes at least one byte of the body, so no count can
        // ask for more elements than the body holds; Nothing alone takes no
        // bytes, and an array of objects is bounded by a fixed count.
        const uint64_t limit = element == VarType::Object ? (uint64_t(1) << 20) : rest_.size();
        uint64_t total = 1;
        for (VArray::Bound& b : bounds) {
            b.lower = static_cast<Long>(u32());
            b.count = static_cast<Long>(u32());
            if (b.count < 0) badData();
            total *= static_cast<uint64_t>(b.count);
            if (total > limit) badData();
        }
        VArray a(element, std::move(bounds));
        for (size_t i = 0; i < a.size(); ++i) a[i] = element == VarType::Variant ? variant(depth + 1) : scalar(element);
        return Variant(std::move(a));
    }
    Variant scalar(VarType type) {
        switch (type) {
        case VarType::Empty: return Variant();
        case VarType::Null: return Variant::null();
        case VarType::Integer: return Variant(static_cast<Integer>(u16()));
        case VarType::Long: return Variant(static_cast<Long>(u32()));
        case VarType::Single: return Variant(std::bit_cast<Single>(u32()));
        case VarType::Double: return Variant(std::bit_cast<Double>(u64()));
        case VarType::Currency: return Variant(Currency::fromRaw(static_cast<int64_t>(u64())));
        case VarType::Date: {
            const double value = std::bit_cast<double>(u64());
            if (!Date::isValid(value)) badData();
            return Variant(Date(value));
        }
        case VarType::String: return Variant(text());
        case VarType::Error: return Variant::error(static_cast<Long>(u32()));
        case VarType::Boolean: {
            const uint8_t b = u8();
            if (b > 1) badData();
            return Variant(b == 1);
        }
        case VarType::Byte: return Variant(static_cast<Byte>(u8()));
        case VarType::Object: return Variant(ObjectRef());
        default: badData();
        }
    }

    std::string_view rest_;
};

void writeArguments(Writer& w, std::span<const Variant> args) {
    w.u32(static_cast<uint32_t>(args.size()));
    for (const Variant& a : args) w.variant(a);
}

std::vector<Variant> readArguments(Reader& r) {
    const uint32_t count = r.u32();
    // Each value takes at least its two bytes of kind.
    if (count > r.left() / 2) badData();
    std::vector<Variant> args;
    args.reserve(count);
    for (uint32_t i = 0; i < count; ++i) args.push_back(r.variant());
    return args;
}

}  // namespace

std::string encodeCreate(TextView progId) {
    Writer w;
    w.text(progId);
    return w.take();
}

Text decodeCreate(std::string_view body) {
    Reader r(body);
    Text progId = r.text();
    r.end();
    return progId;
}

std::string encodeInvoke(uint64_t object, TextView name, CallType kind, std::span<const Variant> args) {
    Writer w;
    w.u64(object);
    w.text(name);
    w.u8(static_cast<uint8_t>(kind));
    writeArguments(w, args);
    return w.take();
}

InvokeRequest decodeInvoke(std::string_view body) {
    Reader r(body);
    InvokeRequest request;
    request.object = r.u64();
    request.name = r.text();
    const uint8_t kind = r.u8();
    if (kind != VbMethod && kind != VbGet && kind != VbLet && kind != VbSet) badData();
    request.kind = static_cast<CallType>(kind);
    request.args = readArguments(r);
    r.end();
    return request;
}

std::string encodeRelease(uint64_t object) {
    Writer w;
    w.u64(object);
    return w.take();
}

uint64_t decodeRelease(std::string_view body) {
    Reader r(body);
    const uint64_t object = r.u64();
    r.end();
    return object;
}

std::string encodeCreated(uint64_t object, TextView className) {
    Writer w;
    w.u8(kOk);
    w.u64(object);
    w.text(className);
    return w.take();
}

std::string encodeInvoked(const Variant& result, std::span<const Variant> args) {
    Writer w;
    w.u8(kOk);
    w.variant(result);
    writeArguments(w, args);
    return w.take();
}

std::string encodeReleased() { return std::string(1, static_cast<char>(kOk)); }

std::string encodeFailure(const Failure& failure) {
    Writer w;
    w.u8(kFailed);
    w.u32(static_cast<uint32_t>(failure.number));
    w.text(failure.source);
    w.text(failure.description);
    return w.take();
}

Answer decodeAnswer(uint32_t kind, std::string_view body) {
    Reader r(body);
    Answer answer;
    const uint8_t status = r.u8();
    if (status == kFailed) {
        answer.failed = true;
        answer.failure.number = static_cast<Long>(r.u32());
        answer.failure.source = r.text();
        answer.failure.description = r.text();
    } else if (status != kOk) {
        badData();
    } else if (kind == kKindCreate) {
        answer.object = r.u64();
        answer.className = r.text();
    } else if (kind == kKindInvoke) {
        answer.result = r.variant();
        answer.args = readArguments(r);
    } else if (kind != kKindRelease) {
        badData();
    }
    r.end();
    return answer;
}

std::string encodeValue(const Variant& value) {
    Writer w;
    w.variant(value);
    return w.take();
}

Variant decodeValue(std::string_view body) {
    Reader r(body);
    Variant value = r.variant();
    r.end();
    return value;
}

}  // namespace platform::com::remote
