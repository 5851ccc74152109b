// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/controls/picture_file.h"

#include <QAbstractButton>

// A picture button: it draws nothing while up, so the skin beneath shows
// through, and its pressed picture while down. It takes no keyboard focus.
// Its pressed state is the button's own: checked for a toggle, down for a
// plain button, so screen readers see it (platform/controls/accessibility.h).
class TImageButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TImageButton(QWidget* parent);

    // The pressed picture, read from its file when first shown.
    void SetGlyphDown(const QString& fileName)
    {
        glyphDown_.SetFileName(fileName);
        update();
    }
    // A toggle button flips its state at each mouse-down and keeps it.
    void SetCheckBtn(bool checkBtn) { setCheckable(checkBtn); }
    bool CheckBtn() const { return isCheckable(); }
    // Buttons of one group on a window are all released at each mouse-up on
    // one of them; a toggle in a group then ends pressed.
    void SetGroupIndex(int group) { groupIndex_ = group; }
    int GroupIndex() const { return groupIndex_; }
    // Setting Down only changes the look: no handler runs, no other button moves.
    void SetDown(bool down);
    bool Down() const { return CheckBtn() ? isChecked() : isDown(); }
    // A press from elsewhere (the desktop's media keys, a screen reader), as a
    // click of the mouse would make it: the same looks, the same handler;
    // none while disabled.
    void Press();

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A toggle flips at the press, in PressDown(), not where QAbstractButton
    // would.
    void nextCheckState() override {}

private:
    void PressDown();
    void Release(bool click);
    void ReleaseGroup();

    TPictureFile glyphDown_;
    int groupIndex_ = 0;
    bool pressing_ = false;
};
