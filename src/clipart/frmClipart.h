#pragma once
// The gallery window: the modal picture picker over the shipped and the
// user's clip-art folders and the list of recently chosen pictures. The tree
// on the left holds the three roots, the grid on the right the pictures of
// the folder selected in it. A folder scan runs inside the event that
// started it and pumps messages between pictures, so Interrupt and the close
// box are served meanwhile; clicks and F5 that arrive during a scan stop it
// and the last of them runs once it has ended.
#include <functional>
#include <memory>

#include "platform/forms/Forms.h"
#include "vlkClprt/Api.h"

namespace platform::forms {
class ImageListControl;
class Node;
class TreeView;
}  // namespace platform::forms

namespace vlkClprt {

class vlkPictureGrid;

using platform::Integer;
using platform::Long;
using platform::ObjectRef;
using platform::Text;

class VLKCLPRT_API frmClipart : public platform::forms::Form {
public:
    frmClipart();
    ~frmClipart() override;

    // Writes the chosen path (empty when none) and answers the generic
    // library's picture of it.
    ObjectRef GetPicture(Text& bkFileName);
    // Takes the window's controls off the input-control framework.
    void Terminate();

    platform::forms::ImageListControl& ImageList1;
    platform::forms::TreeView& tvwLable;
    vlkPictureGrid& vlkPictureGrid1;
    platform::forms::Label& lblAnzahl;
    platform::forms::CommandButton& cmdImport;
    platform::forms::CommandButton& cmdDelete;
    platform::forms::CommandButton& cmdDisrupt;
    platform::forms::CommandButton& cmdSelect;
    platform::forms::CommandButton& cmdCancel;
    platform::forms::Frame& Frame1;
    platform::forms::Timer& Timer1;

    // The window's state as its procedures leave it.
    const Text& chosenPath() const { return chosen_; }
    const Text& currentFolderKey() const { return currentKey_; }
    bool scanning() const { return scanning_; }
    bool interrupted() const { return interrupted_; }
    // How many scans ran the folder walk (a picture of the shown folder
    // runs none).
    Long scansRun() const { return scansRun_; }

    // Builds the three roots anew and shows "recent" (also F5).
    void initNew();
    // Shows the pictures of the node's folder (force: also when it is shown
    // already) and applies the Delete rule for a picture node.
    void ScanDir(const std::shared_ptr<platform::forms::Node>& node, bool force);
    void SelectPicture();
    void DeletePicture();
    void cmdImport_Click();
    // Removes the thumbnail streams of the pictures below the selected node.
    void lblAnzahl_DblClick();

    // The tree's and the grid's events, as their sinks deliver them.
    void tvwLable_NodeClick(const std::shared_ptr<platform::forms::Node>& node);
    void tvwLable_DblClick();
    void tvwLable_KeyDown(Integer& KeyCode, Integer Shift);
    void vlkPictureGrid1_Click(const Text& key);
    void vlkPictureGrid1_DblClick(const Text& key);

    void Form_Load() override;
    void Form_Resize() override;
    void Form_QueryUnload(Integer& Cancel, Integer UnloadMode) override;
    void Control_Click(platform::forms::Control& sender) override;
    void Control_DblClick(platform::forms::Control& sender) override;
    void Timer_Timer(platform::forms::Control& sender) override;

private:
    struct Sinks;
    Text text(Long id);
    Text fill(Long id, std::initializer_list<platform::Variant> values);
    void changeTextToAdd(Text& item, const Text& key);
    void initRecent();
    void startPath(const Text& folder, const Text& rootText);
    void rebuildUserRoot();
    void updateDelete(const std::shared_ptr<platform::forms::Node>& node);
    bool mayManage();
    // mayManage, or the standard refusal shown.
    bool mayManageOrRefuse();
    Text userFolder();
    void notice();
    // During a scan the event is remembered (the last one wins) and the scan
    // interrupted; otherwise it runs at once.
    void runOrDefer(std::function<void()> action);
    void runDeferred();

    std::unique_ptr<Sinks> sinks_;
    ObjectRef language_;
    Text chosen_, currentKey_;
    bool scanning_ = false, interrupted_ = false, setUp_ = false;
    Long buttonWidth_ = 0;
    Long scansRun_ = 0;
    std::function<void()> deferred_;
};

class GalleryWindow;
// The gallery window as LoadPicture drives it, unless a maker was set.
std::unique_ptr<GalleryWindow> MakeClipartWindow();

}  // namespace vlkClprt
