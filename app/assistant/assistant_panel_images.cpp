// The images of the next message: attaching files, pasted or dropped images, the tray of
// pending thumbnails and the preview dialog.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLayoutItem>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "assistant/assistant_panel.h"
#include "assistant/image_attachment.h"

namespace graphassistant {

namespace {

// On a screen area of 1920 x 1040, a picture may take 1536 x 762: 80 percent of each side, with 70
// pixels taken off the height for the rest of the dialog, such as its Close row.
constexpr double previewScreenShare = 0.8;
constexpr int previewHeightReserve = 70;

// The accessible name is needed because these buttons show just an icon or a "×", which tells a
// screen reader nothing.
QToolButton* trayButton(QWidget* parent, const QSize& size, const QString& toolTip,
                        const QString& accessibleName) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(size);
    button->setToolTip(toolTip);
    button->setAccessibleName(accessibleName);
    return button;
}

}  // namespace

void AssistantPanel::chooseImages() {
    QStringList patterns;
    for (const QByteArray& format : rasterFormats()) {
        // The file dialog expects patterns separated by spaces inside parentheses; formats "png"
        // and "bmp" give "Images (*.png *.bmp)".
        patterns << QStringLiteral("*.%1").arg(QString::fromLatin1(format));
    }
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, tr("Attach Images"), QString(), tr("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    // A cancelled dialog returns an empty list, which attachFiles() ignores.
    attachFiles(paths);
    focusComposer();
}

void AssistantPanel::attachFiles(const QStringList& paths) {
    if (!attachButton->isEnabled() || paths.isEmpty()) {
        return;
    }
    // Declared outside the loop because its final value tells whether paths were left over. With a
    // limit of four, two images pending and five readable paths, it stops at 2 and the limit is
    // reported once.
    qsizetype next = 0;
    for (; next < paths.size() && pendingImages.size() < attachmentsPerMessage; ++next) {
        const QString name = QFileInfo(paths[next]).fileName();
        QImageReader reader(paths[next]);
        if (isVectorFormat(reader.format())) {
            message(tr("Builder"), tr("Use a raster image for %1.").arg(name), false);
            // A skipped file takes no slot, and neither does one that attachImage() turns down, so
            // later paths can still fill the message.
            continue;
        }
        prepareReader(reader);
        attachImage(reader.read(), name);
    }
    if (next < paths.size()) {
        message(tr("Builder"), tr("Attach up to %1 images per message.").arg(attachmentsPerMessage), false);
    }
}

void AssistantPanel::attachImage(const QImage& image, const QString& name) {
    // Tested again here because pasteImages() comes in directly, without the loop in
    // attachFiles().
    if (pendingImages.size() >= attachmentsPerMessage) {
        message(tr("Builder"), tr("Attach up to %1 images per message.").arg(attachmentsPerMessage), false);
        return;
    }
    if (image.isNull()) {
        message(tr("Builder"), tr("Could not read the image %1.").arg(name), false);
        return;
    }
    std::optional<ImageAttachment> attachment = encodeAttachment(image, name);
    if (!attachment) {
        message(tr("Builder"), tr("Could not prepare %1 for attachment.").arg(name), false);
        return;
    }
    pendingImages.append(std::move(*attachment));
    updateImageTray();
}

// The data must not be null; the composer rules that out before it calls onPaste.
bool AssistantPanel::pasteImages(const QMimeData* data) {
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (isAttachableUrl(url)) {
            paths << url.toLocalFile();
        }
    }
    // Files win over image data, so a copied file that also carries a picture is attached once and
    // under its own name.
    if (!paths.isEmpty()) {
        attachFiles(paths);
        return true;
    }
    if (!data->hasImage()) {
        return false;
    }
    const QVariant value = data->imageData();
    QImage image = value.value<QImage>();
    // The variant may hold a pixmap instead of an image, hence the second try. If both come out
    // null, attachImage() reports it.
    if (image.isNull()) {
        image = value.value<QPixmap>().toImage();
    }
    if (attachButton->isEnabled()) {
        attachImage(image, tr("Pasted image"));
    }
    // Counts as taken even while attaching is disabled; otherwise the composer would go on to
    // insert the data as text.
    return true;
}

void AssistantPanel::updateImageTray() {
    // The tray is rebuilt from scratch, since its buttons capture list positions that shift with
    // each removal. Whoever changes pendingImages must call this afterwards.
    while (QLayoutItem* item = imageTrayLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // This can run inside the click of a remove button that belongs to the widget, so
            // deletion waits for the event loop and hide() takes it off screen meanwhile.
            widget->deleteLater();
        }
        // takeAt() hands over ownership of the layout item; the trailing stretch comes through
        // here as well, with no widget.
        delete item;
    }
    QWidget* contents = imageTray->widget();
    for (qsizetype i = 0; i < pendingImages.size(); ++i) {
        const ImageAttachment& image = pendingImages[i];
        auto* item = new QWidget(contents);
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 3, 0, 3);
        row->setSpacing(1);
        QToolButton* preview = trayButton(item, QSize(78, 66), image.name, tr("Preview %1").arg(image.name));
        preview->setIcon(QPixmap::fromImage(image.thumbnail));
        preview->setIconSize(QSize(74, 62));
        QToolButton* remove =
            trayButton(item, QSize(22, 22), tr("Remove %1").arg(image.name), tr("Remove %1").arg(image.name));
        remove->setText(QStringLiteral("×"));
        row->addWidget(preview);
        row->addWidget(remove, 0, Qt::AlignTop);
        connect(preview, &QToolButton::clicked, this, [this, i] { previewImage(pendingImages.value(i)); });
        connect(remove, &QToolButton::clicked, this, [this, i] {
            // Guards against a click from a button whose position is no longer in the list.
            if (i < pendingImages.size()) {
                pendingImages.removeAt(i);
                updateImageTray();
            }
        });
        imageTrayLayout->addWidget(item);
    }
    imageTrayLayout->addStretch();
    imageTray->setVisible(!pendingImages.isEmpty());
}

void AssistantPanel::previewImage(const ImageAttachment& image) {
    // Decodes the attachment's own data, not the thumbnail, so the preview shows its full detail.
    QImage shown = QImage::fromData(image.data);
    if (shown.isNull()) {
        return;
    }
    const QScreen* panelScreen = screen();
    const QRect area = panelScreen != nullptr ? panelScreen->availableGeometry() : QRect();
    const QSize largest(qRound(previewScreenShare * area.width()),
                        std::max(1, qRound(previewScreenShare * area.height()) - previewHeightReserve));
    // Smaller pictures are not enlarged. fitWithin() supplies the finished size, so scaled() is
    // told to take it as it is.
    if (shown.width() > largest.width() || shown.height() > largest.height()) {
        shown =
            shown.scaled(fitWithin(shown.size(), largest), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("assistantImagePreview"));
    dialog.setWindowTitle(image.name);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(&dialog);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(QPixmap::fromImage(shown));
    label->setAccessibleName(image.name);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Blocks in a nested event loop, in which replies and timers still run. The attachment is not
    // read after this point, so changes to the lists meanwhile do no harm.
    dialog.exec();
}

}  // namespace graphassistant
