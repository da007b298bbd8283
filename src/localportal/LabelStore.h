#pragma once
// The local portal's label store: the labels the label product saves to the
// server ("setlable"), one file each in the portal's data folder, found
// again by id or by name ("lables all lid…", "lables all lnm…").
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vlk::localportal {

class LabelStore {
public:
    // Bounds of what the store keeps; a save beyond them is refused.
    static constexpr size_t kMaxRecord = 4u << 20;
    static constexpr size_t kMaxLabels = 5000;
    static constexpr long kFirstID = 1001;

    // Keeps its files in `folder` (made when missing).
    explicit LabelStore(std::filesystem::path folder);

    // The fields of a "setlable" record (Windows-1252, decoded). A record
    // with "LableID" of a stored label replaces it and answers "1"; any
    // other is a new label and answers its id; a record without "name", too
    // large, or beyond the count answers "-1" and nothing is kept.
    std::string save(const std::vector<std::pair<std::string, std::string>>& fields);
    // "delete <id> <customer>": "1" when it was there, else "0".
    std::string remove(const std::string& id);

    struct Label {
        std::string id, name, document, templatePath, ean, price, currencyID, format, product, customerCode, author;
        std::string changed;  // "dd.mm.yyyy hh:mm" of its file, when read
    };
    std::optional<Label> byID(const std::string& id) const;
    std::optional<Label> byName(const std::string& name) const;
    std::vector<Label> all() const;

private:
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    long nextID_ = kFirstID;

    std::optional<Label> read(const std::filesystem::path& file) const;
    void write(const Label& label) const;
};

}  // namespace vlk::localportal
