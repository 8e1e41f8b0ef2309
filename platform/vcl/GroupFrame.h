#pragma once
// The frame of a group box and a radio group (not for use above the platform
// layer). Layouts place a group's controls in the box's own coordinates with
// the frame line running through the middle of the title, as the form
// resources assume; the toolkit's own style would start the frame below a
// title strip of its own and draw it across the first row of controls.
#include <QGroupBox>

namespace vcl_support {

class GroupFrame : public QGroupBox {
protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vcl_support
