#pragma once
// The working template chooser and print list of the host control (see
// StandIns.cpp).
#include <vector>

#include "Brindlet/Api.h"
#include "vlkCellEd/OutsideClasses.h"

namespace Brindlet {

// Mode 2 asks for a template to open, mode 3 (with or without 8) where to
// save; any other mode is cancelled. The in-out arguments come back as they
// went in.
class BRINDLET_API TemplateChooserStandIn : public platform::com::Object, public vlkCellEd::ITemplateChooser {
public:
    Text ChooseTemplate(Long iMode, Text& ioName, Text& ioAuthor, bool& ioAsTemplate, bool& oAsIs,
                        const Text& iOptions) override;
    void FeatureSelected(Long iFeatureID, Text& ioText) override;
    Text typeName() const override { return u"TemplateChooser"; }
};

// Keeps the labels it is given, in order, until its closing call.
class BRINDLET_API PrintListStandIn : public platform::com::Object, public vlkCellEd::IPrintList {
public:
    struct Entry {
        Text record, caption, printerDefinition, templateFileName, jobWord;
    };
    Text Add(Text& ioRecord, const Text& iCaption, const Text& iPrinterDefinition, Long iFirst, Long iSecond,
             const Text& iTemplateFileName, Text& ioJobWord) override;
    void Count(Long iCount, Long& oCount) override;
    void TemplateFolder(const Text& iFolder) override;
    void Terminate() override;
    Text typeName() const override { return u"PrintList"; }

    const std::vector<Entry>& entries() const { return entries_; }
    const Text& templateFolder() const { return folder_; }

private:
    std::vector<Entry> entries_;
    Text folder_;
};

}  // namespace Brindlet
