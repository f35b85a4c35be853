// Images of a message: normalising attached files, the limits and sources of attachments,
// the tray of pending images, the preview and the thumbnails of the transcript.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include "app/assistant/panel_fixture.h"
#include "assistant/image_attachment.h"

using namespace graphassistant;

namespace {

// Feeds images to the assistant panel as files, drops, pastes and clipboard data, and follows them
// into the tray, the preview, the request and the transcript. The helpers at the top create images
// whose encoded size, transparency or orientation forces a particular path through the
// preparation. The fixture then writes them to a temporary folder or wraps them as mime data.
// Modal dialogs block their caller, so the tests queue the code that handles a dialog before they
// trigger it. Most checks need no visible window and ask the panel for its pending images
// directly.
QImage filled(int width, int height, QColor color = QColor(40, 120, 200)) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Every pixel a random choice of full or empty red, green and blue: too busy for 2 MiB in any
// encoding at 2048 x 2048.
QImage channelNoise(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    // A fixed seed gives the same image in each run, so the encoded size does not vary.
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const quint32 bits = random.generate();
            // The lowest three bits switch red, green and blue. Bits of 5 give 0xffff00ff, which
            // is opaque magenta.
            line[x] = 0xff000000u | ((bits & 1) ? 0xff0000u : 0) | ((bits & 2) ? 0xff00u : 0) |
                      ((bits & 4) ? 0xffu : 0);
        }
    }
    return image;
}

// Random opaque colours with a fully transparent corner square of `corner` pixels.
QImage noiseWithTransparentCorner(int side, int corner) {
    QImage image(side, side, QImage::Format_ARGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // The noise covers 983,040 pixels at 1024 with a corner of 256. At three random bytes
            // each that is about 2.9 MB, which a PNG cannot bring below 2 MiB, while the corner
            // shows what happens to transparency in a JPEG.
            line[x] = x < corner && y < corner ? 0u : (random.generate() | 0xff000000u);
        }
    }
    return image;
}

// A baseline JPEG with an Exif block whose orientation tag is `orientation`.
QByteArray jpegWithOrientation(const QImage& image, quint16 orientation) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image));
    // APP1: "Exif\0\0", a big-endian TIFF header and one IFD entry (0x0112, SHORT, 1).
    QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24);
    // A SHORT fills the first half of its four-byte value field and the rest is padding, so
    // orientation 6 is written as 00 06 00 00. The byte count given above is needed because the
    // literal contains zero bytes.
    exif.append(char(orientation >> 8)).append(char(orientation & 0xff)).append(2, '\0');
    // The offset of the next directory, where zero means that there is none.
    exif.append(4, '\0');
    // The length of a JPEG segment includes its own two bytes but not the marker: 24 + 4 + 4 bytes
    // of Exif data give 34.
    const int length = exif.size() + 2;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(exif);
    // The segment goes directly behind the two-byte start marker, ahead of everything the writer
    // produced.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

class PanelImagesTest : public PanelTest {
protected:
    QString write(const QString& name, const QImage& image, const char* format = "png") {
        const QString path = dir.filePath(name);
        // The format argument decides the encoding, whatever the file name says.
        QImageWriter writer(path, format);
        EXPECT_TRUE(writer.write(image)) << name.toStdString();
        return path;
    }
    // Writes bytes as they are, for files that are damaged, not images, or put together by hand.
    // The file is closed on return, so the path can be read at once.
    QString writeBytes(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QStringList pngFiles(const QStringList& names) {
        QStringList paths;
        for (const QString& name : names) {
            paths << write(name, filled(30, 20));
        }
        return paths;
    }
    QStringList pendingNames() const {
        QStringList names;
        for (const ImageAttachment& image : panel->pendingAttachments()) {
            names << image.name;
        }
        return names;
    }
    // Counts in the whole transcript, so a test that wants a number per case has to reset the
    // panel in between.
    qsizetype occurrences(const QString& text) { return transcript().count(text); }

    // Drags the data onto the message field and drops it there.
    void drop(const QMimeData& data) {
        // Drag events of a text field go to its viewport and not to the field itself.
        QWidget* target = composer().viewport();
        // A drop follows an enter event, as in a real drag. Both are delivered synchronously, and
        // the data stays with the caller.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    void paste(QMimeData* data) {
        // The clipboard takes ownership, so the data must come from new and must not be deleted by
        // the caller. drop() is the opposite case.
        QApplication::clipboard()->setMimeData(data);
        composer().paste();
    }
    // The caller owns the result and either hands it to paste() or deletes it after drop().
    static QMimeData* filesData(const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls << QUrl::fromLocalFile(path);
        }
        data->setUrls(urls);
        return data;
    }

    // The visible tray button with the accessible name, after deferred deletions ran.
    QToolButton* trayButton(const QString& accessibleName) {
        // A removed button exists until its deferred deletion has run, and the search would still
        // find it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QToolButton* button : panel->findChildren<QToolButton*>()) {
            if (button->accessibleName() == accessibleName) {
                return button;
            }
        }
        return nullptr;
    }
    QStringList trayNames() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList names;
        for (QToolButton* button :
             panel->findChild<QScrollArea*>("assistantImageTray")->findChildren<QToolButton*>()) {
            names << button->accessibleName();
        }
        return names;
    }

    // The defaults stand for a preview that did not appear.
    struct Preview {
        bool shown = false;
        QString objectName;
        QString title;
        QSize pixmapSize;
        QString labelName;
    };
    // Runs `open`, records the modal preview it shows and closes it with its button.
    Preview preview(const std::function<void()>& open) {
        Preview seen;
        // Queued before open() runs, because a modal dialog keeps open() from returning. The timer
        // then fires in the dialog's own event loop.
        QTimer::singleShot(0, [&seen] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            seen.shown = true;
            seen.objectName = dialog->objectName();
            seen.title = dialog->windowTitle();
            if (auto* label = dialog->findChild<QLabel*>()) {
                seen.pixmapSize = label->pixmap().size();
                seen.labelName = label->accessibleName();
            }
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == "Close") {
                    button->click();
                    return;
                }
            }
            // Without a Close button the dialog would stay open and hang the test, so it is
            // dismissed here.
            dialog->reject();
        });
        open();
        return seen;
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(PanelImagesTest, AttachedImagesAreScaledAndEncodedWithinTheLimit) {
    struct Case {
        const char* name;
        QImage image;
        QSize stored;
        const char* mimeType;
    };
    // The longer side is limited to 2048: 4000 x 1000 is scaled by 0.512 to 2048 x 512, and a
    // square of exactly 2048 stays as it is. The busy image is small enough in pixels but too
    // large as a PNG, so it has to become a JPEG.
    const Case cases[] = {
        {"wide.png", filled(4000, 1000), {2048, 512}, "image/png"},
        {"tall.png", filled(1000, 4000), {512, 2048}, "image/png"},
        {"square.png", filled(2048, 2048), {2048, 2048}, "image/png"},
        {"busy.png", noiseWithTransparentCorner(1024, 256), {1024, 1024}, "image/jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This form of reset empties the tray, so each case starts without pending images.
        panel->reset(false);
        panel->attachFiles({write(c.name, c.image)});
        ASSERT_EQ(panel->pendingAttachments().size(), 1);
        const ImageAttachment& attached = panel->pendingAttachments().first();
        EXPECT_EQ(attached.name, c.name);
        EXPECT_EQ(attached.mimeType, c.mimeType);
        EXPECT_LE(attached.data.size(), attachmentBytes);
        QByteArray bytes = attached.data;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // Reads the format from the bytes, so a wrong mime type cannot hide behind a matching
        // label.
        EXPECT_EQ(QImageReader::imageFormat(&buffer),
                  QByteArray(c.mimeType == QString("image/png") ? "png" : "jpeg"));
        const QImage decoded = QImage::fromData(attached.data);
        EXPECT_EQ(decoded.size(), c.stored);
        EXPECT_EQ(attached.thumbnail.size(), fitWithin(c.stored, thumbnailBox));
        // The bounds are written out as numbers beside the fitWithin() check, so a changed box
        // does not pass unnoticed. An image of 2048 x 512 can be at most 144 x 36 here.
        EXPECT_LE(attached.thumbnail.width(), 144);
        EXPECT_LE(attached.thumbnail.height(), 106);
        if (attached.mimeType == "image/jpeg") {
            // White where the image was transparent.
            const QColor corner = decoded.pixelColor(100, 100);
            EXPECT_GT(corner.red(), 245);
            EXPECT_GT(corner.green(), 245);
            EXPECT_GT(corner.blue(), 245);
        }
    }
}

TEST_F(PanelImagesTest, ImagesThatCannotBeUsedAreReportedAndNotAttached) {
    struct Case {
        const char* name;
        QString path;
        const char* text;
    };
    // Three different failures: an image that decodes but stays too large in any encoding, a file
    // that is not an image, and a file that does not exist. The first has its own message.
    const Case cases[] = {
        {"noise.png", write("noise.png", channelNoise(2048)), "Could not prepare noise.png for attachment."},
        {"broken.png", writeBytes("broken.png", "not an image at all"),
         "Could not read the image broken.png."},
        {"missing.png", dir.filePath("missing.png"), "Could not read the image missing.png."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->attachFiles({c.path});
        EXPECT_TRUE(panel->pendingAttachments().isEmpty());
        // The panel is not reset between cases, so earlier messages remain and just the end of the
        // transcript belongs to this case.
        EXPECT_TRUE(transcript().endsWith(c.text)) << transcript().toStdString();
        // isVisibleTo() asks whether the tray would show if the panel did, so it works without a
        // window on screen.
        EXPECT_FALSE(panel->findChild<QScrollArea*>("assistantImageTray")->isVisibleTo(panel.get()));
    }
}

TEST_F(PanelImagesTest, StoredOrientationIsAppliedAndLargeFilesDecodeReduced) {
    // The left half is red and the right half blue, which makes the direction of the turn visible
    // and not just the swapped size.
    QImage sideways(40, 20, QImage::Format_RGB32);
    sideways.fill(Qt::blue);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            sideways.setPixelColor(x, y, Qt::red);
        }
    }
    // Orientation 6: shown turned a quarter clockwise, so the left half ends on top.
    panel->attachFiles({writeBytes("turned.jpg", jpegWithOrientation(sideways, 6))});
    ASSERT_EQ(panel->pendingAttachments().size(), 1);
    const QImage upright = QImage::fromData(panel->pendingAttachments().first().data);
    // Width and height have changed places. Fatal, because the pixels read below would lie outside
    // an image that was not turned.
    ASSERT_EQ(upright.size(), QSize(20, 40));
    // The limits leave room for JPEG losses, which shift pure colours a little.
    EXPECT_GT(upright.pixelColor(10, 5).red(), 200);
    EXPECT_LT(upright.pixelColor(10, 5).blue(), 60);
    EXPECT_GT(upright.pixelColor(10, 35).blue(), 200);
    EXPECT_LT(upright.pixelColor(10, 35).red(), 60);

    struct Case {
        QSize stored;
        // An invalid size means that no reduction is requested, which is what {} gives.
        QSize scaledSize;
    };
    // For 1200 x 3000 the height sets the factor: 1200 x 2048 / 3000 is 819.2, so the width
    // becomes 819. A side of exactly 2048 is still within the limit and is not scaled.
    for (const Case& c : {Case{{4000, 1000}, {2048, 512}}, Case{{1200, 3000}, {819, 2048}},
                          Case{{2048, 100}, {}}, Case{{300, 200}, {}}}) {
        SCOPED_TRACE(c.stored.width());
        QImageReader reader(write("stored.png", filled(c.stored.width(), c.stored.height())));
        // Has to come before read(), since the reader applies its scaled size while decoding.
        prepareReader(reader);
        EXPECT_TRUE(reader.autoTransform());
        EXPECT_EQ(reader.scaledSize(), c.scaledSize);
        EXPECT_EQ(reader.read().size(), c.scaledSize.isValid() ? c.scaledSize : c.stored);
    }
}

TEST_F(PanelImagesTest, AtMostFourImagesPerMessage) {
    const QString limit = "Attach up to 4 images per message.";
    // Images in the tray beforehand, images dropped at once, the total expected afterwards, and
    // how often the limit is mentioned.
    struct Case {
        const char* name;
        int pending;
        int offered;
        int attached;
        int limitMessages;
    };
    const Case cases[] = {
        {"six on an empty tray", 0, 6, 4, 1},
        {"three with two pending", 2, 3, 4, 1},
        {"four exactly", 0, 4, 4, 0},
        {"one more on a full tray", 4, 1, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears the transcript, so the limit messages of an earlier case are not counted
        // again.
        panel->reset(false);
        QStringList before;
        for (int i = 0; i < c.pending; ++i) {
            before << QStringLiteral("old%1.png").arg(i);
        }
        // Filling the tray to exactly four is allowed and must not add a limit message, which the
        // last case relies on.
        panel->attachFiles(pngFiles(before));
        QStringList offered;
        for (int i = 0; i < c.offered; ++i) {
            offered << QStringLiteral("new%1.png").arg(i);
        }
        std::unique_ptr<QMimeData> data(filesData(pngFiles(offered)));
        drop(*data);
        QStringList expected = before;
        // The older images stay and the new ones follow in their order until the tray is full.
        // With two pending and three offered, the result is old0, old1, new0 and new1, and new2 is
        // left out.
        for (int i = 0; expected.size() < c.attached; ++i) {
            expected << offered[i];
        }
        EXPECT_EQ(pendingNames(), expected);
        // One message covers the whole drop: six files on an empty tray leave out two but report
        // the limit once.
        EXPECT_EQ(occurrences(limit), c.limitMessages);
    }
}

TEST_F(PanelImagesTest, VectorAndTextDataIsLeftToTheTextField) {
    const QString svg = writeBytes("shape.svg",
                                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                   "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>");
    const QString text = writeBytes("notes.txt", "just words");
    const QStringList pngs = pngFiles({"a.png", "b.png"});

    // Through the file list the vector file is named and skipped.
    panel->attachFiles({pngs[0], svg, pngs[1]});
    // Skipping the vector file must not stop the files behind it from being attached.
    EXPECT_EQ(pendingNames(), (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(occurrences("Use a raster image for shape.svg."), 1);

    const QString before = transcript();
    for (const QString& path : {svg, text}) {
        for (const bool dropped : {true, false}) {
            SCOPED_TRACE(path.toStdString() + (dropped ? " dropped" : " pasted"));
            composer().clear();
            auto* data = filesData({path});
            // The data offers the path as text beside the file URL, which gives the text field
            // something to insert when the panel does not claim the data.
            data->setText(path);
            if (dropped) {
                drop(*data);
                // drop() leaves the data with the caller, while paste() hands it to the clipboard,
                // so it is deleted in this branch alone.
                delete data;
            } else {
                paste(data);
            }
            EXPECT_EQ(pendingNames(), (QStringList{"a.png", "b.png"}));
            // No message here, unlike attachFiles(): dropped or pasted data that holds no usable
            // image is simply passed on.
            EXPECT_EQ(transcript(), before);
            // The path arrives exactly once, so the text field did its normal work.
            EXPECT_EQ(composer().toPlainText(), path);
        }
    }
}

// Pastes from an empty clipboard, or of data with nothing to insert, leave the field as it was.
TEST_F(PanelImagesTest, AnEmptyClipboardPastesNothing) {
    composer().setPlainText(QStringLiteral("Make a box"));
    QApplication::clipboard()->clear();
    composer().paste();
    // Differs from the cleared clipboard above: there is a data object, but it offers no formats.
    QApplication::clipboard()->setMimeData(new QMimeData);
    composer().paste();
    auto* emptyText = new QMimeData;
    // Here a text format may be offered although there is no text in it.
    emptyText->setText(QString());
    QApplication::clipboard()->setMimeData(emptyText);
    composer().paste();
    auto* unreadable = new QMimeData;
    // The size is given because the first byte is zero and would otherwise end the data.
    unreadable->setData(QStringLiteral("application/octet-stream"), QByteArray("\0\1", 2));
    QApplication::clipboard()->setMimeData(unreadable);
    composer().paste();
    EXPECT_EQ(composer().toPlainText(), QStringLiteral("Make a box"));
    EXPECT_TRUE(pendingNames().isEmpty());
    // The counterpart to the cases above: ordinary text still gets in, so those did not pass
    // merely because pasting does nothing.
    auto* text = new QMimeData;
    text->setText(QStringLiteral(" now"));
    QApplication::clipboard()->setMimeData(text);
    // setPlainText() leaves the cursor at the start, where the paste would put " now" in front of
    // the text.
    composer().moveCursor(QTextCursor::End);
    composer().paste();
    EXPECT_EQ(composer().toPlainText(), QStringLiteral("Make a box now"));
}

TEST_F(PanelImagesTest, PastedImagesAndBusyPastes) {
    auto* data = new QMimeData;
    data->setImageData(filled(64, 48, Qt::green));
    paste(data);
    EXPECT_EQ(pendingNames(), QStringList{"Pasted image"});
    // Below the size limit the pixels are kept as they are.
    EXPECT_EQ(QImage::fromData(panel->pendingAttachments().first().data).size(), QSize(64, 48));

    // A screenshot of a high-density screen keeps every pixel.
    QImage dense = filled(64, 48, Qt::green);
    // With a ratio of 2 the image still has 64 x 48 pixels but a logical size of 32 x 24. Code
    // that works with the logical size would lose pixels or fill just a part of the result.
    dense.setDevicePixelRatio(2);
    auto* denseData = new QMimeData;
    denseData->setImageData(dense);
    paste(denseData);
    ASSERT_EQ(panel->pendingAttachments().size(), 2);
    const QImage kept = QImage::fromData(panel->pendingAttachments()[1].data);
    EXPECT_EQ(kept.size(), QSize(64, 48));
    // The last pixel shows that the colour reaches the far corner and that the size is not merely
    // padded.
    EXPECT_EQ(kept.pixelColor(63, 47), QColor(Qt::green));
    panel->reset(false);
    data = new QMimeData;
    data->setImageData(filled(64, 48, Qt::green));
    paste(data);

    panel->setBusy(true);
    QMimeData busy;
    busy.setImageData(filled(8, 8));
    // While busy the panel still reports image data as handled, so that the text field does not
    // insert it, but attaches nothing. The same holds for files.
    EXPECT_TRUE(panel->pasteImages(&busy));
    std::unique_ptr<QMimeData> files(filesData(pngFiles({"late.png"})));
    EXPECT_TRUE(panel->pasteImages(files.get()));
    EXPECT_EQ(pendingNames(), QStringList{"Pasted image"});
    panel->setBusy(false);

    QMimeData plain;
    plain.setText("words");
    // False leaves the data to the text field, which is how ordinary text gets pasted.
    EXPECT_FALSE(panel->pasteImages(&plain));
}

TEST_F(PanelImagesTest, TrayButtonsFollowTheirImages) {
    panel->attachFiles(pngFiles({"a.png", "b.png", "c.png"}));
    auto* tray = panel->findChild<QScrollArea*>("assistantImageTray");
    ASSERT_NE(tray, nullptr);
    // The tray appears with the first image and disappears with the last one, as checked at the
    // end.
    EXPECT_TRUE(tray->isVisibleTo(panel.get()));
    EXPECT_EQ(tray->height(), 86);
    QToolButton* removeB = trayButton("Remove b.png");
    ASSERT_NE(removeB, nullptr);
    EXPECT_EQ(removeB->size(), QSize(22, 22));
    EXPECT_EQ(removeB->text(), "×");
    EXPECT_EQ(removeB->toolTip(), "Remove b.png");
    // Removes the middle image, so that the one behind it changes its position.
    removeB->click();
    EXPECT_EQ(pendingNames(), (QStringList{"a.png", "c.png"}));
    // The buttons left are a preview and a remove button per image, in the order of the images.
    EXPECT_EQ(trayNames(), (QStringList{"Preview a.png", "Remove a.png", "Preview c.png", "Remove c.png"}));

    QToolButton* previewC = trayButton("Preview c.png");
    ASSERT_NE(previewC, nullptr);
    EXPECT_EQ(previewC->size(), QSize(78, 66));
    EXPECT_EQ(previewC->iconSize(), QSize(74, 62));
    EXPECT_EQ(previewC->toolTip(), "c.png");
    // The third image is now at index 1. Its button must still open c.png, which would go wrong if
    // buttons kept the index from when the tray was filled.
    const Preview seen = preview([previewC] { previewC->click(); });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "c.png");

    // The button is looked up again for each removal, so no pointer from before a change of the
    // tray is used.
    trayButton("Remove c.png")->click();
    EXPECT_EQ(pendingNames(), QStringList{"a.png"});
    trayButton("Remove a.png")->click();
    EXPECT_TRUE(pendingNames().isEmpty());
    EXPECT_FALSE(tray->isVisibleTo(panel.get()));
}

TEST_F(PanelImagesTest, PreviewShowsSmallImagesUnscaledAndFitsLargeOnes) {
    const QRect area = panel->screen()->availableGeometry();
    // The largest preview is 80 percent of the free screen, less 70 pixels of height, and at least
    // 1 pixel high. A free area of 1920 x 1080 gives 1536 x 794, in which 2048 x 1024 is shown at
    // 1536 x 768.
    const QSize largest(qRound(0.8 * area.width()), std::max(1, qRound(0.8 * area.height()) - 70));
    struct Case {
        const char* name;
        QSize size;
        QSize shown;
    };
    // The expected size of the large image depends on the screen of the test machine, so it is
    // computed and not written as a number.
    const Case cases[] = {
        {"small.png", {40, 30}, {40, 30}},
        {"large.png", {2048, 1024}, fitWithin({2048, 1024}, largest)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->reset(false);
        panel->attachFiles({write(c.name, filled(c.size.width(), c.size.height()))});
        ASSERT_EQ(panel->pendingAttachments().size(), 1);
        const ImageAttachment image = panel->pendingAttachments().first();
        const Preview seen = preview([&] { panel->previewImage(image); });
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.objectName, "assistantImagePreview");
        EXPECT_EQ(seen.title, c.name);
        EXPECT_EQ(seen.labelName, c.name);
        EXPECT_EQ(seen.pixmapSize, c.shown);
    }
    // Data that does not decode shows nothing.
    EXPECT_FALSE(preview([this] { panel->previewImage({"bad.png", "nope", "image/png", {}}); }).shown);
}

TEST_F(PanelImagesTest, SentImagesMoveIntoTheTranscriptAndConversation) {
    panel->attachFiles(pngFiles({"front.png", "side.png"}));
    // Taken before sending, because the tray is empty afterwards and there would be nothing to
    // compare with.
    const QList<ImageAttachment> attached = panel->pendingAttachments();
    reply("seen");
    // Images alone are enough to send. The panel supplies the text, which depends on the mode.
    send("", false);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(panel->pendingAttachments().isEmpty());
    EXPECT_FALSE(panel->findChild<QScrollArea*>("assistantImageTray")->isVisibleTo(panel.get()));
    ASSERT_GE(panel->conversationMessages().size(), 1);
    const ChatMessage& sent = panel->conversationMessages().first();
    EXPECT_EQ(sent.content, "Describe what is visible in the attached image.");
    ASSERT_EQ(sent.images.size(), 2);
    // The conversation must carry the encoded data from the tray unchanged.
    EXPECT_EQ(sent.images[1].data, attached[1].data);

    const QHash<QUrl, ImageAttachment>& shown = panel->transcriptAttachments();
    ASSERT_EQ(shown.size(), 2);
    // The links count from 0 in the order of the images, so /1 is the second one.
    EXPECT_EQ(shown.value(QUrl("zorvan-attachment:/1")).name, "side.png");
    const QString html = panel->findChild<QTextBrowser*>()->toHtml();
    EXPECT_TRUE(html.contains("href=\"zorvan-attachment:/0\"")) << html.toStdString();
    // The name of the image travels in the title attribute of the transcript.
    EXPECT_TRUE(html.contains("title=\"side.png\""));

    // A click on a transcript image opens that image; other links open nothing.
    auto* browser = panel->findChild<QTextBrowser*>();
    // Emitted by hand in place of a mouse click, which would need a laid out and visible
    // transcript.
    const Preview clicked = preview([browser] { emit browser->anchorClicked(QUrl("zorvan-attachment:/1")); });
    EXPECT_EQ(clicked.title, "side.png");
    // The address has the right scheme but no image is registered under 7.
    EXPECT_FALSE(preview([browser] { emit browser->anchorClicked(QUrl("zorvan-attachment:/7")); }).shown);

    // Build mode has its own text for a message of images only; after New Chat the links
    // count from 0 again.
    panel->reset(false);
    panel->attachFiles(pngFiles({"again.png"}));
    reply("{\"message\":\"What size?\",\"nodes\":[]}");
    send("", true);
    EXPECT_EQ(panel->conversationMessages().first().content,
              "Build a procedural model based on the attached reference.");
    // A single key numbered 0 shows that the earlier entries are gone and that the count started
    // again.
    EXPECT_EQ(panel->transcriptAttachments().keys(), QList<QUrl>{QUrl("zorvan-attachment:/0")});
}

TEST_F(PanelImagesTest, NewChatEmptiesTheTrayAndAChangedProfileKeepsIt) {
    panel->attachFiles(pngFiles({"a.png"}));
    // This form of reset keeps the pending images, in contrast to reset(false) in the other tests
    // and to the button below.
    panel->reset(true);
    EXPECT_EQ(pendingNames(), QStringList{"a.png"});
    EXPECT_TRUE(panel->findChild<QScrollArea*>("assistantImageTray")->isVisibleTo(panel.get()));
    // Goes through the real button, so this checks which kind of reset it is connected to.
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
        if (button->text() == "New Chat") {
            button->click();
        }
    }
    EXPECT_TRUE(pendingNames().isEmpty());
    EXPECT_FALSE(panel->findChild<QScrollArea*>("assistantImageTray")->isVisibleTo(panel.get()));
}

TEST_F(PanelImagesTest, BusyPanelDisablesAttachingAndKeepsImagesOfARefusedSend) {
    QPushButton* attach = nullptr;
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
        if (button->text() == "Attach") {
            attach = button;
        }
    }
    ASSERT_NE(attach, nullptr);
    EXPECT_EQ(attach->toolTip(), "Attach images, or paste or drop them into the message field");
    // Set directly, without a request under way, so the busy state can be held while it is
    // checked.
    panel->setBusy(true);
    EXPECT_FALSE(attach->isEnabled());
    EXPECT_FALSE(panel->findChild<QScrollArea*>("assistantImageTray")->isEnabled());
    // The disabled button does not cover this call, so the panel itself has to refuse files while
    // it is busy.
    panel->attachFiles(pngFiles({"busy.png"}));
    EXPECT_TRUE(pendingNames().isEmpty());
    panel->setBusy(false);
    EXPECT_TRUE(attach->isEnabled());

    // A context without a catalogue refuses the send and keeps text and images.
    panel->attachFiles(pngFiles({"kept.png"}));
    // The panel asks for the context again when it sends, so removing the catalogue here affects
    // the next message.
    context.remove("operators");
    send("look");
    // The refusal comes before any request, so there was no reply to queue.
    EXPECT_TRUE(server.requests.isEmpty());
    // The user can try again without choosing the images or typing the text a second time.
    EXPECT_EQ(pendingNames(), QStringList{"kept.png"});
    EXPECT_EQ(composer().toPlainText(), "look");
}

TEST_F(PanelImagesTest, AttachOffersTheRasterFormatsAndAttachesTheChosenFiles) {
    const QStringList paths = pngFiles({"one.png", "two.png"});
    QString title;
    QStringList filters;
    // The click below blocks until the file dialog closes, so the handler is queued first and
    // records what it sees for the checks afterwards.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        title = picker->windowTitle();
        filters = picker->nameFilters();
        EXPECT_EQ(picker->fileMode(), QFileDialog::ExistingFiles);
        picker->setDirectory(dir.path());
        // Several quoted names select several files, as if typed into the name field. They are
        // relative to the directory, which is why that is set first.
        picker->selectFile("\"one.png\" \"two.png\"");
        static_cast<QDialog*>(picker)->accept();
    });
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
        if (button->text() == "Attach") {
            button->click();
        }
    }
    EXPECT_EQ(title, "Attach Images");
    // Fatal, because the checks below index the first filter.
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters[0].startsWith("Images (*."));
    EXPECT_TRUE(filters[0].contains(" *.png"));
    EXPECT_TRUE(filters[0].contains("*.jpeg"));
    // The offer matches what attachFiles() accepts: a vector file would be skipped there with a
    // message.
    EXPECT_FALSE(filters[0].contains("svg"));
    EXPECT_EQ(pendingNames(), (QStringList{"one.png", "two.png"}));
}
