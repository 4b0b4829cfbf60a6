#pragma once
// A toolbar whose button images are cut from 24-bit bitmap strips with a key
// colour that becomes transparent, one strip each for the normal, the hot
// (under the pointer) and the disabled state.
#include "platform/WinTypes.h"

#include <QList>
#include <QPixmap>
#include <QToolBar>
#include <functional>
#include <optional>
#include <vector>

class QImage;

// Cuts strip into as many images of imageSize as fit across its width; pixels of
// colour key become transparent. A null strip or an empty size gives no images.
QList<QPixmap> BuildImageList(const QImage& strip, QSize imageSize, COLORREF key);

class CHiColorToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CHiColorToolBar(QWidget* parent = nullptr);

    // Each stores the new value and returns the previous one.
    int SetImageWidth(int width);
    int SetImageHeight(int height);
    QSize SetImageSize(int width, int height);

    // Creates the buttons of a toolbar layout: ids in order, 0 for a separator;
    // actionFor gives the action of each id (a button without an action is
    // created disabled). Button k shows image k of the strips, counting buttons
    // only. False when ids is empty.
    bool LoadToolBar(const std::vector<int>& ids, const std::function<QAction*(int)>& actionFor);

    // Installs the images from bitmap resources normal, hot and disabled (0: none
    // for the last two); with reuse, a missing hot or disabled bitmap reuses the
    // normal images. A bitmap that does not exist gives an empty list: those
    // buttons show no image in that state.
    void LoadHiColorImages(int normal, int hot, int disabled, bool reuse);

    // Index of the button with command id (separators count), -1 when none.
    int CommandToIndex(int id) const;
    // Puts widget in place of the button with command id; its width is the
    // widget's. Returns the widget's action, or null when id has no button.
    QAction* SetButtonWidget(int id, QWidget* widget);
    // The command ids in toolbar order, 0 for separators.

    const std::optional<QList<QPixmap>>& NormalImages() const { return m_normal; }
    const std::optional<QList<QPixmap>>& HotImages() const { return m_hot; }
    const std::optional<QList<QPixmap>>& DisabledImages() const { return m_disabled; }

    std::int32_t m_nImageHeight = 20;
    std::int32_t m_nImageWidth = 20;
    COLORREF m_crMaskDisabled = 0;
    COLORREF m_crMaskHot = 0;
    COLORREF m_crMaskNormal = 0;

private:
    struct Button {
        int id;
        QAction* action; // null for separators
        int image;       // -1 for separators
    };
    QList<QPixmap> BuildList(int bitmap, COLORREF key) const;
    void ApplyImages();

    std::vector<Button> m_buttons;
    std::optional<QList<QPixmap>> m_normal;
    std::optional<QList<QPixmap>> m_hot;
    std::optional<QList<QPixmap>> m_disabled;
};
