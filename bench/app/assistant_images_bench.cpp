// Requests that carry images: the OpenAI-style body and Claude Code's stream-json line with
// eight 2 MiB images, each against QByteArray::toBase64 of the same 16 MiB plus one copy of
// the result (target: at most 2.5 times); and the rise of the peak resident memory while a
// 12,000 x 8,000 JPEG is attached (target: under 100 MB), reported as a counter.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "assistant/assistant_panel.h"
#include "assistant/cli_process.h"
#include "assistant/http_wire.h"

namespace {

using graphassistant::ChatMessage;
using graphassistant::ImageAttachment;

// The size has to stay a multiple of 4 because randomBytes fills whole 32-bit words.
constexpr qsizetype imageBytes = 2 * 1024 * 1024;
constexpr int imageCount = 8;

// The buffer starts uninitialised and is filled as size / 4 words, 524,288 for one image. A size
// that isn't a multiple of 4 would leave its last bytes unset. The same seed gives the same bytes
// on each run.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Two user messages of four images each, with an answer between them.
const QList<ChatMessage>& eightImageRequest() {
    // The list is built once and shared by the three request benchmarks, so they all work on the
    // same image bytes.
    static const QList<ChatMessage> messages = [] {
        QList<ChatMessage> list{{"system", QString(4000, QLatin1Char('s')), {}}};
        // Seeds are 0 to 3 for the first message and 10 to 13 for the second, so the eight images
        // differ. The answer goes in after the first message only, giving the order system, user,
        // assistant, user.
        for (int m = 0; m < 2; ++m) {
            ChatMessage message{"user", "Build what the pictures show.", {}};
            for (int i = 0; i < imageCount / 2; ++i) {
                message.images.append({QStringLiteral("ref%1.png").arg(i),
                                       randomBytes(imageBytes, quint32(m * 10 + i)),
                                       "image/png",
                                       {}});
            }
            list.append(message);
            if (m == 0) {
                list.append({"assistant", "{\"message\":\"Which size?\",\"nodes\":[]}", {}});
            }
        }
        return list;
    }();
    return messages;
}

void BM_Base64OfSixteenMebibytesAndCopy(benchmark::State& state) {
    // The images are joined before the loop, so the baseline times just the encoding and the copy.
    // The 16,777,216 bytes become 22,369,624 base64 characters.
    QByteArray all;
    for (const ChatMessage& message : eightImageRequest()) {
        for (const ImageAttachment& image : message.images) {
            all.append(image.data);
        }
    }
    for (auto _ : state) {
        const QByteArray encoded = all.toBase64();
        // Building from pointer and size forces a real copy; copying the QByteArray itself would
        // only share its buffer.
        QByteArray copy(encoded.constData(), encoded.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Base64OfSixteenMebibytesAndCopy)->Unit(benchmark::kMillisecond);

void BM_OpenAiBodyWithEightImages(benchmark::State& state) {
    for (auto _ : state) {
        const QByteArray body = graphassistant::httpRequestBody(eightImageRequest(),
                                                                graphassistant::WireStyle::OpenAi, "model-1");
        benchmark::DoNotOptimize(body.data());
    }
}
BENCHMARK(BM_OpenAiBodyWithEightImages)->Unit(benchmark::kMillisecond);

void BM_StreamJsonLineWithEightImages(benchmark::State& state) {
    for (auto _ : state) {
        const QByteArray line = graphassistant::streamJsonLine(eightImageRequest());
        benchmark::DoNotOptimize(line.data());
    }
}
BENCHMARK(BM_StreamJsonLineWithEightImages)->Unit(benchmark::kMillisecond);

// Lines look like "VmRSS:   51200 kB". The colon in the prefix makes the whole field name match,
// and stoll skips the leading blanks and stops at the unit. The result is -1 when the field isn't
// there.
qint64 statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stoll(line.substr(prefix.size()));
        }
    }
    return -1;
}

// The process's peak resident size is set back to its current size (writing 5 to
// /proc/self/clear_refs) before each attach, and its rise read from VmHWM afterwards.
void BM_AttachLargeJpegPeakMemory(benchmark::State& state) {
    QTemporaryDir dir;
    // The settings locations move to the temporary directory before the panel is constructed, to
    // keep the run apart from the user's own settings.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    const QString path = dir.filePath("large.jpg");
    {
        // The uncompressed image takes 12,000 x 8,000 x 4 bytes, 384 MB. The enclosing block frees
        // it before the measurement starts.
        QImage large(12000, 8000, QImage::Format_RGB32);
        for (int y = 0; y < large.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(large.scanLine(y));
            for (int x = 0; x < large.width(); ++x) {
                line[x] = 0xff000000u | quint32((x / 40) % 256) << 16 | quint32((y / 30) % 256) << 8 | 0x80u;
            }
        }
        QImageWriter writer(path, "jpeg");
        writer.setQuality(85);
        if (!writer.write(large)) {
            state.SkipWithError("could not write the JPEG");
            return;
        }
    }
    graphassistant::AssistantPanel panel(
        [] { return QJsonObject(); },
        [](const QJsonObject&, const QJsonObject&, QList<QString>&, bool&) { return QString(); }, nullptr);
    qint64 rise = 0;
    for (auto _ : state) {
        // The check after the attach expects exactly one pending attachment, so the one from the
        // previous iteration has to be cleared first.
        panel.reset(false);
        {
            // The stream is buffered, and the write reaches the kernel when the block closes it.
            // Without the block the peak would not yet be reset when the attach begins.
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";
        }
        const qint64 before = statusKilobytes("VmRSS");
        panel.attachFiles({path});
        // Both values are in kB and the largest rise of the iterations is kept. A rise of 51,200
        // is reported as 50 after the division by 1024.
        rise = std::max(rise, statusKilobytes("VmHWM") - before);
        if (panel.pendingAttachments().size() != 1) {
            state.SkipWithError("the JPEG was not attached");
            return;
        }
    }
    state.counters["peak_rise_MB"] = double(rise) / 1024.0;
}
BENCHMARK(BM_AttachLargeJpegPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
