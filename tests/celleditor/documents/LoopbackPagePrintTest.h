#pragma once
// A page printed on a real spooler: the loopback IPP printer runs for the
// suite, the page is built on the editor, whose printer is closed again at
// the end. Each fixture chooses the default printer and opens the editor's.
#include <cstdlib>

#include "tests/celleditor/documents/PagePrintTest.h"
#include "tests/platform/print/LoopbackPrinter.h"
#include "tests/platform/print/PrintTestSupport.h"

namespace celledtest {

class LoopbackPagePrintTest : public PagePrintTest {
protected:
    static void SetUpTestSuite() {
        PagePrintTest::SetUpTestSuite();
        loopback_ = new printtest::LoopbackPrinter;
    }
    static void TearDownTestSuite() {
        delete loopback_;
        loopback_ = nullptr;
        PagePrintTest::TearDownTestSuite();
    }
    void SetUp() override {
        PagePrintTest::SetUp();
        // No default printer from the environment of whoever runs the tests.
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
    }
    void TearDown() override {
        if (editor) editor->PrinterObject()->PrinterClose();
        PagePrintTest::TearDown();
    }

    static inline printtest::LoopbackPrinter* loopback_ = nullptr;
};

}  // namespace celledtest
