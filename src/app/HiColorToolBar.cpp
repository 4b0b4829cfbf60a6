#include "app/HiColorToolBar.h"

#include "res/Artwork.h"

#include <QIcon>
#include <QImage>

QList<QPixmap> BuildImageList(const QImage& strip, QSize imageSize, COLORREF key)
{
    QList<QPixmap> images;
    if (strip.isNull() || imageSize.width() <= 0 || imageSize.height() <= 0)
        return images;
    const bool keyed = key != CLR_NONE;
    const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
    // Premultiplied: a strip with its own alpha keeps it unchanged, and an opaque
    // pixel reads the same in either form.
    const QImage source = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int count = source.width() / imageSize.width();
    for (int i = 0; i < count; ++i) {
        QImage cell(imageSize, QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::transparent);
        const int rows = std::min(imageSize.height(), source.height());
        for (int y = 0; y < rows; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y)) + i * imageSize.width();
            QRgb* out = reinterpret_cast<QRgb*>(cell.scanLine(y));
            for (int x = 0; x < imageSize.width(); ++x)
                out[x] = keyed && in[x] == keyRgb ? 0u : in[x];
        }
        images.append(QPixmap::fromImage(cell));
    }
    return images;
}

CHiColorToolBar::CHiColorToolBar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(m_nImageWidth, m_nImageHeight));
}

int CHiColorToolBar::SetImageWidth(int width)
{
    const int old = m_nImageWidth;
    m_nImageWidth = width;
    setIconSize(QSize(m_nImageWidth, m_nImageHeight));
    return old;
}

int CHiColorToolBar::SetImageHeight(int height)
{
    const int old = m_nImageHeight;
    m_nImageHeight = height;
    setIconSize(QSize(m_nImageWidth, m_nImageHeight));
    return old;
}

QSize CHiColorToolBar::SetImageSize(int width, int height)
{
    const QSize old(m_nImageWidth, m_nImageHeight);
    m_nImageWidth = width;
    m_nImageHeight = height;
    setIconSize(QSize(m_nImageWidth, m_nImageHeight));
    return old;
}

bool CHiColorToolBar::LoadToolBar(const std::vector<int>& ids, const std::function<QAction*(int)>& actionFor)
{
    if (ids.empty())
        return false;
    clear();
    m_buttons.clear();
    int image = 0;
    for (int id : ids) {
        if (id == 0) {
            m_buttons.push_back({0, addSeparator(), -1});
            continue;
        }
        QAction* action = actionFor ? actionFor(id) : nullptr;
        if (!action) {
            action = new QAction(this);
            action->setEnabled(false);
        }
        addAction(action);
        m_buttons.push_back({id, action, image++});
    }
    return true;
}

QList<QPixmap> CHiColorToolBar::BuildList(int bitmap, COLORREF key) const
{
    return BuildImageList(LoadBitmapResource(bitmap), QSize(m_nImageWidth, m_nImageHeight), key);
}

void CHiColorToolBar::LoadHiColorImages(int normal, int hot, int disabled, bool reuse)
{
    m_normal = BuildList(normal, m_crMaskNormal);
    m_hot.reset();
    m_disabled.reset();
    if (hot == 0 && reuse)
        m_hot = m_normal;
    if (disabled == 0 && reuse)
        m_disabled = m_normal;
    if (hot != 0)
        m_hot = BuildList(hot, m_crMaskHot);
    if (disabled != 0)
        m_disabled = BuildList(disabled, m_crMaskDisabled);
    ApplyImages();
}

void CHiColorToolBar::ApplyImages()
{
    for (const Button& b : m_buttons) {
        if (!b.action || b.image < 0)
            continue;
        QIcon icon;
        auto add = [&](const std::optional<QList<QPixmap>>& list, QIcon::Mode mode) {
            if (list && b.image < list->size())
                icon.addPixmap(list->at(b.image), mode);
        };
        add(m_normal, QIcon::Normal);
        // Without a hot list the button keeps its normal image under the pointer.
        add(m_hot, QIcon::Active);
        add(m_disabled, QIcon::Disabled);
        b.action->setIcon(icon);
        // Menus share these actions but show no pictures.
        b.action->setIconVisibleInMenu(false);
    }
}

int CHiColorToolBar::CommandToIndex(int id) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].id == id && id != 0)
            return int(i);
    }
    return -1;
}

QAction* CHiColorToolBar::SetButtonWidget(int id, QWidget* widget)
{
    const int index = CommandToIndex(id);
    if (index < 0)
        return nullptr;
    Button& b = m_buttons[size_t(index)];
    QAction* widgetAction = insertWidget(b.action, widget);
    removeAction(b.action);
    b.action = widgetAction;
    return widgetAction;
}
