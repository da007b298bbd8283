#pragma once
// The query questions of the fake server's RPC endpoint: the field-name
// table ("nologin fna"), "set…" questions, product pictures and pictograms,
// the goods-group question ("strucsql"), paged searches, table replies and
// the column format lists of "fldformat".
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

    // The record forms of src/portalserver/RpcRecords.h, where the tests
    // reach them: a table string, a table reply (send it Packed).
    static std::string tableString(const std::vector<std::vector<std::string>>& rows) {
        return portalserver::tableString(rows);
    }
    using Table = portalserver::Table;
    static std::string tableReply(const Table& table) { return portalserver::tableReply(table); }
    // The rows of a table one block after the other (`block` rows each).
    static std::vector<RpcReply> tableBlocks(const Table& table, size_t block);
    // A feature table row of nine columns: 0 to 6 as the combined feature
    // columns read them (name, level, text, pattern, value, group or flags,
    // kind), 7 and 8 empty.
    static std::vector<std::string> featureRow(std::string name, std::string level, std::string text,
                                               std::string pattern, std::string value, std::string group,
                                               std::string kind);
    // "fldformat <names>" answers this list for these names (joined by
    // character 2), the empty text for others.
    void setFieldFormat(std::string names, std::string format);
    size_t fieldFormatQuestions() const;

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
    // "pictograms cdd:<country> ean:<ean>" answers a record set of these
    // rows (media id, picture address), set on the endpoint as an exact
    // answer.
    static void answerPictograms(RpcModule& rpc, long country, const std::string& ean,
                                 const std::vector<std::pair<std::string, std::string>>& rows);

    // "strucsql …" answers a record set of these goods-group ids (column
    // WGrID) and records the SQL text after the verb.
    void setGoodsGroups(std::vector<std::string> ids);
    std::vector<std::string> sqlTexts() const;
    // "<verb> start<n> count<m> …" answers the rows n to n+m-1 (from 1) of
    // the table as a record set (fields "rows", "FLDS", "RS"; each cell ends
    // with character 2, each row with character 3). The paged questions are
    // recorded.
    void addPagedTable(const std::string& verb, std::vector<std::string> fields,
                       std::vector<std::vector<std::string>> rows);
    std::vector<std::string> pagedQuestions() const;
    // A record set of these fields and rows, light-coded.
    static std::string recordSet(const std::vector<std::string>& fields,
                                 const std::vector<std::vector<std::string>>& rows) {
        return portalserver::recordSet(fields, rows);
    }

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
        std::vector<std::string> goodsGroups;
        std::vector<std::string> sql;
        struct Table {
            std::vector<std::string> fields;
            std::vector<std::vector<std::string>> rows;
        };
        std::map<std::string, Table> paged;
        std::vector<std::string> pagedAsked;
        size_t fna = 0;
        std::map<std::string, std::string> formats;
        size_t fldformat = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vlk::fakeserver
