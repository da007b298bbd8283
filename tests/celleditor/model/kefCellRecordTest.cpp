// The page model as a record and back.
#include "tests/celleditor/model/CellModelSupport.h"

namespace celledtest {
namespace {

using CellRecordTest = CellModelTest;

TEST_F(CellRecordTest, Probe) {
    for (Long kind : {0, 1, 2, 3, 4, -2}) {
        Text name;
        Text t = model->Create(kind, u"pat", 100, 200, 300, 150, name, kind == 1 ? rtf() : Text(u"C:\\Base\\a.bmp"));
        printf("%s | %s\n", platform::toUtf8(name).c_str(), platform::toUtf8(t).c_str());
    }
}

}  // namespace
}  // namespace celledtest
