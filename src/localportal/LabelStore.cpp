#include "src/localportal/LabelStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <charconv>
#include <fstream>
#include <iterator>

#include "src/portalserver/RpcRecords.h"

namespace vlk::localportal {

namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::pair<std::string, std::string>>;

std::string fieldOf(const Fields& fields, std::string_view name) {
    for (const auto& [n, v] : fields) {
        if (n.size() != name.size()) continue;
        if (std::equal(n.begin(), n.end(), name.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                   std::tolower(static_cast<unsigned char>(b)); }))
            return v;
    }
    return {};
}

// A label id as the store names its files: digits only, no leading zero.
std::optional<long> idOf(const std::string& text) {
    long id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || id < LabelStore::kFirstID) return std::nullopt;
    return id;
}

}  // namespace

LabelStore::LabelStore(fs::path folder) : folder_(std::move(folder)) {
    fs::create_directories(folder_);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        if (entry.path().extension() != ".label") continue;
        if (const auto id = idOf(entry.path().stem().string())) nextID_ = std::max(nextID_, *id + 1);
    }
}

std::optional<LabelStore::Label> LabelStore::read(const fs::path& file) const {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > 2 * kMaxRecord) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const Fields f = portalserver::recordFields(text);
    Label l{fieldOf(f, "id"),      fieldOf(f, "name"),         fieldOf(f, "lable"),  fieldOf(f, "template"),
            fieldOf(f, "ean"),     fieldOf(f, "price"),        fieldOf(f, "currencyid"), fieldOf(f, "format"),
            fieldOf(f, "product"), fieldOf(f, "customercode"), fieldOf(f, "author"), {}};
    if (l.id.empty()) return std::nullopt;
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0) {
        std::tm local{};
        localtime_r(&info.st_mtime, &local);
        char stamp[32] = {};
        std::strftime(stamp, sizeof stamp, "%d.%m.%Y %H:%M", &local);
        l.changed = stamp;
    }
    return l;
}

void LabelStore::write(const Label& l) const {
    using portalserver::lightField;
    const std::string text = lightField("id", l.id) + lightField("name", l.name) + lightField("lable", l.document) +
                             lightField("template", l.templatePath) + lightField("ean", l.ean) +
                             lightField("price", l.price) + lightField("currencyid", l.currencyID) +
                             lightField("format", l.format) + lightField("product", l.product) +
                             lightField("customercode", l.customerCode) + lightField("author", l.author);
    // Written aside and renamed into place: a label is never half there.
    const fs::path file = folder_ / (l.id + ".label"), part = folder_ / (l.id + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) throw std::runtime_error("label store: cannot write " + part.string());
    }
    fs::rename(part, file);
}

std::string LabelStore::save(const Fields& fields) {
    Label l{fieldOf(fields, "LableID"),    fieldOf(fields, "name"),    fieldOf(fields, "lable"),
            fieldOf(fields, "template"),   fieldOf(fields, "ean"),     fieldOf(fields, "price"),
            fieldOf(fields, "currencyid"), fieldOf(fields, "format"),  fieldOf(fields, "product"),
            fieldOf(fields, "customercode"), fieldOf(fields, "author"), {}};
    size_t size = 0;
    for (const auto& [n, v] : fields) size += n.size() + v.size();
    if (l.name.empty() || size > kMaxRecord) return "-1";
    std::lock_guard lock(mutex_);
    if (const auto id = idOf(l.id); id && fs::exists(folder_ / (l.id + ".label"))) {
        write(l);
        return "1";
    }
    size_t count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) count += entry.path().extension() == ".label";
    if (count >= kMaxLabels) return "-1";
    l.id = std::to_string(nextID_++);
    write(l);
    return l.id;
}

std::string LabelStore::remove(const std::string& id) {
    if (!idOf(id)) return "0";
    std::lock_guard lock(mutex_);
    std::error_code ec;
    return fs::remove(folder_ / (id + ".label"), ec) ? "1" : "0";
}

std::optional<LabelStore::Label> LabelStore::byID(const std::string& id) const {
    if (!idOf(id)) return std::nullopt;
    std::lock_guard lock(mutex_);
    return read(folder_ / (id + ".label"));
}

std::optional<LabelStore::Label> LabelStore::byName(const std::string& name) const {
    for (const Label& l : all())
        if (l.name == name) return l;
    return std::nullopt;
}

std::vector<LabelStore::Label> LabelStore::all() const {
    std::lock_guard lock(mutex_);
    std::vector<Label> labels;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        if (entry.path().extension() != ".label") continue;
        if (auto l = read(entry.path())) labels.push_back(std::move(*l));
    }
    std::sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return idOf(a.id) < idOf(b.id); });
    return labels;
}

}  // namespace vlk::localportal
