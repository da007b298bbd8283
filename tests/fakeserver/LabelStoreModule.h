#pragma once
// The server's label store on the fake server's RPC endpoint: stored labels
// by id and by name, the store question ("setlable"), price-tag pools and
// their price rule, the own-price default and the own-price question
// ("setproduct priceonly"). It records what it gets.
// It installs its handler after the query module and hands every question
// it does not know to the handler it replaced, so feature, picture and
// pictogram questions still reach the query module.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/fakeserver/RpcModule.h"

namespace vlk::fakeserver {

class LabelStoreModule {
public:
    explicit LabelStoreModule(RpcModule& rpc);

    // A stored label: the columns of the answer to "lables all lid<id>" and
    // "lables all lnm<name>" (texts as the server sends them; "lable" may be
    // the document, a packed document or a path).
    struct Label {
        std::string id;  // "LableID": may be negative (a pool label) or 0
        std::string name;
        std::string lable;
        std::string productName;
        std::string price = "0";
        std::string currencyID = "4";
        std::string customerCode;
        std::string ean = "0";
        std::string templatePath;
        std::string format;
    };
    // Found by `lookupID` ("lid" questions) and by its name ("lnm").
    void addLabel(std::string lookupID, Label label);

    // "setlable <record>" answers this text; "4712" unless set.
    void setStoreAnswer(std::string answer);
    // The records of "setlable" questions so far, in order.
    std::vector<std::string> stored() const;
    // The records of "setproduct priceonly" questions so far.
    std::vector<std::string> ownPrices() const;

    // "pricetagpools <id>": the pools of that label (name, id, ShareAll,
    // ShareExplicitly); an unknown label has none.
    struct Pool {
        std::string name, id, shareAll, shareExplicitly;
    };
    void setPools(std::string labelID, std::vector<Pool> pools);
    // "sql SELECT KeepPrice FROM PriceTagPools WHERE PriceTagPoolName = '<n>'"
    // answers this text for the pool name as sent (apostrophes doubled).
    void setKeepPrice(std::string sentName, std::string answer);
    std::vector<std::string> sqlQuestions() const;
    // "property private ChangeOwnPriceDefault" answers this text ("" unless set).
    void setOwnPriceDefault(std::string answer);
    size_t ownPriceDefaultQuestions() const;

    // Every question the store answered, in order.
    std::vector<std::string> questions() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vlk::fakeserver
