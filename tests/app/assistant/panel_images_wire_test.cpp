// Attached images on the wire: the content parts over HTTP, the eight-image window of a
// request, and the files and stream-json input of the command-line clients.
#include <gtest/gtest.h>

#include <QDir>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "app/assistant/panel_fixture.h"
#include "app/assistant/support/fake_cli_client.h"

using namespace graphassistant;

namespace {

// Compared as an exact suffix of a user message, leading line break included, so a change to the
// panel's wording or spacing breaks the check.
const QString note = "\n[Some earlier images are not included in this request.]";

// The tests attach first and send second, then compare what went out with the bytes the panel held
// before sending. HTTP requests are read back through requestMessages; for a command-line client
// the fake program supplies the arguments, input and files it was given.
class PanelImagesWire : public PanelTest {
protected:
    // Attaches PNG files of distinct sizes under the names.
    void attach(const QStringList& names) {
        QStringList paths;
        for (const QString& name : names) {
            // Size and colour are taken before the path is appended, so three names give widths
            // 10, 11 and 12 and red values 0, 20 and 40. The files therefore differ in content and
            // a swapped order shows up.
            QImage image(10 + int(paths.size()), 8, QImage::Format_RGB32);
            image.fill(QColor(20 * int(paths.size()), 90, 160));
            paths << dir.filePath(name);
            EXPECT_TRUE(QImageWriter(paths.last(), "png").write(image));
        }
        panel->attachFiles(paths);
    }
    // Random colours: too large as PNG, so it is attached as JPEG.
    void attachBusyImage(const QString& name) {
        QImage image(1024, 1024, QImage::Format_RGB32);
        // The fixed seed gives the same noise on each run, and noise hardly compresses, so the PNG
        // stays near 3 MB (1024 x 1024 x 3 bytes).
        QRandomGenerator random(3);
        for (int y = 0; y < image.height(); ++y) {
            // Format_RGB32 stores one 32-bit value per pixel, so width values fill the row
            // exactly; a format with narrower pixels would be overrun.
            random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
        }
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QImageWriter(path, "png").write(image));
        panel->attachFiles({path});
    }
    // Sends a message carrying `count` freshly attached images in Ask mode, answered "ok".
    void sendWithImages(const QString& text, int count) {
        // The message text is part of the file name: "m0" with two images writes m0-0.png and
        // m0-1.png, which the files of "m1" do not overwrite.
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("%1-%2.png").arg(text).arg(i);
        }
        attach(names);
        reply("ok");
        send(text, false);
    }
    // Call this before attaching anything, because the old panel is destroyed here. The profile is
    // stored before the new panel is built, so it is already in place then.
    void useClient(int provider) {
        panel.reset();
        storeProfile({provider, {}, {}, {}, fake.program()});
        makePanelKeepingProfile();
    }
    void makePanelKeepingProfile() {
        panel = std::make_unique<AssistantPanel>(
            [this] { return context; },
            [](const QJsonObject&, const QJsonObject&, QList<QString>&, bool&) { return QString(); },
            nullptr);
    }

    // Images per user message of a request, and the texts of those messages.
    static QList<int> imageCounts(const QJsonArray& messages) {
        QList<int> counts;
        for (const QJsonValue& message : messages) {
            const QJsonValue content = message.toObject().value("content");
            int images = 0;
            // A plain string as content turns into an empty array here, so a user message without
            // parts counts as 0 images.
            for (const QJsonValue& part : content.toArray()) {
                images += part.toObject().value("type") == "image_url" ? 1 : 0;
            }
            if (message.toObject().value("role") == "user") {
                counts << images;
            }
        }
        return counts;
    }
    // `user` is a zero-based index among the user messages. With 1, the first sees 1 > 0 and is
    // skipped, the second sees 0 > 0 and is returned. Other roles do not reach the decrement, and
    // an index past the end gives a null string.
    static QString userText(const QJsonArray& messages, qsizetype user) {
        for (const QJsonValue& message : messages) {
            if (message.toObject().value("role") != "user" || user-- > 0) {
                continue;
            }
            const QJsonValue content = message.toObject().value("content");
            return content.isString() ? content.toString() : content.toArray().last()["text"].toString();
        }
        return {};
    }

    QTemporaryDir dir;
    FakeCliClient fake;
};

TEST_F(PanelImagesWire, OpenAiPartsAreDataUrlsInAttachmentOrderThenTheText) {
    attach({"front.png", "side.png", "top.png"});
    const QList<ImageAttachment> attached = panel->pendingAttachments();
    reply("ok");
    send("model this", false);
    const QJsonArray messages = requestMessages(0);
    ASSERT_EQ(messages.size(), 2);
    const QJsonArray parts = messages[1].toObject().value("content").toArray();
    ASSERT_EQ(parts.size(), 4);
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[i].toObject().value("type"), "image_url");
        EXPECT_EQ(parts[i]["image_url"]["url"].toString(),
                  "data:image/png;base64," + QString::fromLatin1(attached[i].data.toBase64()));
    }
    EXPECT_EQ(parts[3].toObject(), (QJsonObject{{"type", "text"}, {"text", "model this"}}));
}

TEST_F(PanelImagesWire, EightNewestImagesPerRequestAndTheNoteStaysInTheRequest) {
    struct Case {
        const char* name;
        QList<int> counts;
        QList<int> sent;
        QList<bool> noted;
    };
    // The limit of eight is filled from the newest message back. For 3, 4, 2 the last two messages
    // use 6, which leaves 2 for the first; it loses one image and gets the note. For 4, 4, 4
    // nothing is left for the first.
    const Case cases[] = {
        {"4, 4, 4", {4, 4, 4}, {0, 4, 4}, {true, false, false}},
        {"3, 4, 2", {3, 4, 2}, {2, 4, 2}, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the chat and the recorded requests start over, so request indices and user message
        // positions begin at 0 in each case.
        panel->reset(false);
        server.requests.clear();
        for (qsizetype i = 0; i < c.counts.size(); ++i) {
            sendWithImages(QStringLiteral("m%1").arg(i), c.counts[i]);
        }
        ASSERT_EQ(server.requests.size(), c.counts.size());
        const QJsonArray last = requestMessages(c.counts.size() - 1);
        EXPECT_EQ(imageCounts(last), c.sent);
        for (qsizetype i = 0; i < c.counts.size(); ++i) {
            const QString text = QStringLiteral("m%1").arg(i);
            EXPECT_EQ(userText(last, i), c.noted[i] ? text + note : text) << i;
        }
        // The conversation and the transcript keep every image and never show the note.
        qsizetype kept = 0;
        for (const ChatMessage& message : panel->conversationMessages()) {
            kept += message.images.size();
            EXPECT_FALSE(message.content.contains(note));
        }
        EXPECT_EQ(kept, c.counts[0] + c.counts[1] + c.counts[2]);
        EXPECT_EQ(panel->transcriptAttachments().size(), kept);
        EXPECT_FALSE(transcript().contains("Some earlier images"));
    }
}

TEST_F(PanelImagesWire, CodexGetsImageFilesArgumentsAndPromptLines) {
    useClient(codexProvider);
    fake.setOutput("plain answer");
    attach({"front.png", "side.png"});
    attachBusyImage("photo.png");
    const QList<ImageAttachment> attached = panel->pendingAttachments();
    ASSERT_EQ(attached.size(), 3);
    EXPECT_EQ(attached[2].mimeType, "image/jpeg");
    send("like these", false);
    ASSERT_TRUE(fake.ran());
    const QString work = fake.workingDirectory();
    const QStringList arguments = fake.arguments();
    QStringList images;
    // Stopping one short of the end keeps the read of the following argument in range.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--image") {
            images << arguments[i + 1];
        }
    }
    // Files are numbered from 1 in attachment order, and the extension follows the encoded data:
    // photo.png was converted to JPEG, so it becomes image-3.jpg.
    EXPECT_EQ(images, (QStringList{QDir(work).filePath("image-1.png"), QDir(work).filePath("image-2.png"),
                                   QDir(work).filePath("image-3.jpg")}));
    EXPECT_EQ(arguments.last(), "-");
    EXPECT_EQ(fake.copiedFile("image-1.png"), attached[0].data);
    EXPECT_EQ(fake.copiedFile("image-3.jpg"), attached[2].data);
    const QByteArray prompt = fake.standardInput();
    // The prompt keeps the attached names, photo.png included, and its numbers match those of the
    // image files.
    EXPECT_TRUE(prompt.endsWith(
        "user\nlike these\n[Image 1: front.png]\n[Image 2: side.png]\n[Image 3: photo.png]\n\n"))
        << prompt.right(200).toStdString();
}

TEST_F(PanelImagesWire, ClaudeCodeSendsStreamJsonWhileAnOldMessageHoldsAnImage) {
    useClient(claudeProvider);
    fake.setOutput("{\"type\":\"result\",\"result\":\"first\"}\n");
    attach({"ref.png"});
    const QByteArray data = panel->pendingAttachments().first().data;
    send("look", false);
    EXPECT_TRUE(fake.arguments().contains("stream-json"));

    fake.setOutput("{\"type\":\"result\",\"result\":\"second\"}\n");
    // This message has no image of its own; the one in the first message is what keeps the client
    // on stream-json.
    send("and now?", false);
    const QStringList arguments = fake.arguments();
    const QStringList tail = arguments.mid(arguments.size() - 5);
    EXPECT_EQ(tail,
              (QStringList{"--input-format", "stream-json", "--output-format", "stream-json", "--verbose"}));
    const QByteArray input = fake.standardInput();
    ASSERT_TRUE(input.endsWith('\n'));
    // The whole conversation travels as one JSON line, so the closing line break must be the sole
    // raw one; those inside texts are escaped.
    EXPECT_EQ(input.count('\n'), 1);
    const QJsonObject line = QJsonDocument::fromJson(input).object();
    EXPECT_EQ(line.value("type"), "user");
    EXPECT_TRUE(line.value("parent_tool_use_id").isNull());
    const QJsonArray content = line["message"]["content"].toArray();
    QStringList kinds;
    for (const QJsonValue& part : content) {
        kinds << part["type"].toString();
    }
    // The order is system text, the image, then the texts "look", "first" and "and now?". An image
    // thus comes directly before the text of its own message.
    EXPECT_EQ(kinds, (QStringList{"text", "image", "text", "text", "text"}));
    EXPECT_EQ(content[1]["source"]["data"].toString(), QString::fromLatin1(data.toBase64()));
    EXPECT_EQ(content[2]["text"].toString(), "user\nlook");
    EXPECT_EQ(content[3]["text"].toString(), "assistant\nfirst");
    EXPECT_EQ(content[4]["text"].toString(), "user\nand now?");
    EXPECT_TRUE(content[0]["text"].toString().startsWith("system\n"));
    EXPECT_TRUE(transcript().endsWith("second"));
}

}  // namespace
