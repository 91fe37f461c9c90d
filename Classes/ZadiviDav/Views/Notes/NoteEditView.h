#pragma once
// The note editor's view: the title field and the content view under their captions, a Save
// button on the top bar, and the export and delete buttons on the bottom bar.
#include <memory>

#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

namespace ui {
class Button;
class ImageView;
class TextField;
class TextView;
}  // namespace ui

class NoteEditView : public ZadiviDavTopBarBaseView {
public:
    explicit NoteEditView(const ui::Rect& frame);
    std::string className() const override { return "NoteEditView"; }

    ui::Button& btnSave() const { return *btnSave_; }
    ui::TextField& txtfNoteTitle() const { return *txtfNoteTitle_; }
    ui::TextView& txtvContent() const { return *txtvContent_; }
    ui::Button& btnExport() const { return *btnExport_; }
    ui::Button& btnDelete() const { return *btnDelete_; }

    void setNoteTitle(const std::string& title);
    // Both fields give up the keyboard; the content view takes the height down to the bottom bar.
    void removeKeyBoard();

private:
    std::shared_ptr<ui::Button> btnSave_, btnHideKeyBoard_, btnExport_, btnDelete_;
    std::shared_ptr<ui::TextField> txtfNoteTitle_;
    std::shared_ptr<ui::TextView> txtvContent_;
    std::shared_ptr<ui::ImageView> imgvContentBg_;
};
