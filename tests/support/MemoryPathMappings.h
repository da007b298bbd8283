#pragma once
// A path-mapping table kept in memory for the life of a test. The default
// table lives in the settings store, which every test process of a run shares,
// so a test that maps or resets paths there races the others.
#include <memory>
#include <optional>
#include <vector>

#include "platform/files/Paths.h"

struct MemoryPathMappings : platform::files::PathMappingStore {
    std::optional<std::vector<platform::files::PathMapping>> table;
    std::optional<std::vector<platform::files::PathMapping>> load() override { return table; }
    void save(const std::vector<platform::files::PathMapping>& t) override { table = t; }
};

// Puts a fresh memory table in force until destroyed; the settings store is
// back afterwards.
class ScopedMemoryPathMappings {
public:
    ScopedMemoryPathMappings() { platform::files::setPathMappingStore(std::make_shared<MemoryPathMappings>()); }
    ~ScopedMemoryPathMappings() { platform::files::setPathMappingStore(nullptr); }
    ScopedMemoryPathMappings(const ScopedMemoryPathMappings&) = delete;
    ScopedMemoryPathMappings& operator=(const ScopedMemoryPathMappings&) = delete;
};
