#pragma once
// The work controls the library's hidden container form lends to the
// families below the windows: the sorted list box and the picture boxes the
// renderer draws pictures and effect texts on. The families reach the
// library's one container form through this port, which its top fills;
// none of them makes a container of its own.
#include <memory>

namespace platform::forms {
class ListBox;
class PictureBox;
}  // namespace platform::forms

namespace vlkGen {

class WorkControls {
public:
    virtual ~WorkControls() = default;

    // The hidden sorted list box. The reference keeps the list's own form
    // alive after the container has gone.
    virtual std::shared_ptr<platform::forms::ListBox> lstTemp() = 0;
    // Picture1 (or Picture2 for 2), or a fresh hidden box while they are
    // held. Picture cells load pictures into Picture1, so that its image is
    // the picture's bitmap; effect-text cells draw off screen on Picture1
    // and keep their mask in Picture2.
    virtual std::shared_ptr<platform::forms::PictureBox> WorkBox(int number) = 0;

    // Picture1 and Picture2 held as an effect-text cell's surfaces for the
    // lifetime of the object. A picture cell the effect text draws on them
    // (or a cell drawn from an event raised meanwhile) must not take them
    // too: while they are held, WorkBox gives boxes of their own.
    class SurfaceHold {
    public:
        explicit SurfaceHold(WorkControls& controls) : controls_(controls) { ++controls_.surfacesHeld_; }
        ~SurfaceHold() { --controls_.surfacesHeld_; }
        SurfaceHold(const SurfaceHold&) = delete;
        SurfaceHold& operator=(const SurfaceHold&) = delete;

    private:
        WorkControls& controls_;
    };
    bool SurfacesHeld() const { return surfacesHeld_ > 0; }

private:
    int surfacesHeld_ = 0;
};

// The library's container form, or a fresh one while the library has none
// (before its start or after its end); the top names the function that
// gives it, once, when the library is loaded.
using WorkControlsSource = std::shared_ptr<WorkControls> (*)();
void SetWorkControlsSource(WorkControlsSource source);
// Raises 91 while the top has not named it.
std::shared_ptr<WorkControls> workControls();

}  // namespace vlkGen
