// The page model as page scripts see it, through the script control.
#include "platform/script/ScriptControl.h"
#include "src/celleditor/model/kefCellScript.h"
#include "tests/celleditor/model/CellModelSupport.h"

namespace celledtest {
namespace {

class PageElementsScriptTest : public CellModelTest {
protected:
    void SetUp() override {
        CellModelTest::SetUp();
        control.AddObject(u"PageElements", std::make_shared<vlkCellEd::kefCellScript>(*model), true);
    }
    platform::script::ScriptControl control;
};

TEST_F(PageElementsScriptTest, ValueReadAndWrittenByName) {
    add(vlkCellEd::idBarCode);
    add(vlkCellEd::idBarCode);
    add(vlkCellEd::idBarCode, 10, 20, 30, 40);
    model->Value(1, false, u"4001234567890");
    model->LogicName(2, u"Preis");
    recorder->take();

    EXPECT_EQ(control.Eval(u"PageElements.Value(1)").toText(), u"4001234567890");
    EXPECT_EQ(control.Eval(u"Value(1) & \"/\" & CellCount").toText(), u"4001234567890/3");
    control.AddCode(u"Sub Main\r\n  PageElements.Value( 2 ) = \"12,50\"\r\n  Value(0, True) = LogicName(2)\r\nEnd Sub\r\n");
    control.Run(u"Main");
    EXPECT_EQ(model->Value(2), u"12,50");
    EXPECT_EQ(model->Value(0), u"Preis");
    // The send flag reaches the model: the view is told of the second write.
    EXPECT_EQ(recorder->named("Change").size(), 1u);
    EXPECT_EQ(control.Eval(u"PageElements.IndexByName(\"preis\") + PageElements.Left(2) + width(2)").toLong(), 2 + 10 + 30);
    EXPECT_EQ(control.Eval(u"TypeName(PageElements)").toText(), u"kefCell");
    // An index outside the page: the model ignores the write.
    control.ExecuteStatement(u"Value(7) = \"x\"");
    EXPECT_EQ(model->CellCount(), 3);
}

}  // namespace
}  // namespace celledtest
