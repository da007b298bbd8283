#pragma once
// The query questions of the fake server's RPC endpoint: the field-name
// table ("nologin fna"), "set…" questions, product pictures and pictograms.
// It answers through the endpoint's handler, so exact answers a test sets
// on the endpoint (a "kef://" question's, say) still come first.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/fakeserver/RpcModule.h"

namespace vlk::fakeserver {

class QueryModule {
public:
    explicit QueryModule(RpcModule& rpc);

    // A table string: cells joined by character 2, rows by character 3.
    static std::string tableString(const std::vector<std::vector<std::string>>& rows);
    // "nologin fna" answers this table string; "server down" while down.
    void setFieldNames(std::string table);
    void setServerDown(bool down);
    // "set…" questions answer this text ("ok" unless set).
    void setSetAnswer(std::string answer);
    // "picture <type> ean<ean> ToFile": the raw picture; an unknown picture
    // answers an error record ("<error>…").
    void addPicture(const std::string& type, const std::string& ean, std::string bytes);
    // "pictogram <id> ToFile": the raw pictogram; an unknown one answers an
    // error record.
    void addPictogram(const std::string& id, std::string bytes);

    // The "set…" questions so far, in order.
    std::vector<std::string> setQuestions() const;
    size_t fieldNameQuestions() const;

private:
    struct State {
        mutable std::mutex mutex;
        std::string fieldNames;
        bool down = false;
        std::string setAnswer = "ok";
        std::map<std::string, std::string> files;
        std::vector<std::string> sets;
        size_t fna = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vlk::fakeserver
