// A main window whose file dialogs the test answers, whose warnings the test reads,
// and asset documents made on an engine session of their own.
#pragma once

#include <zorvan.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/qt_warnings.h"
#include "engine_session.h"
#include "window_fixture.h"

// The window's warnings in batch mode while it exists, "title: text" each.
class WarningLog : public QtWarnings {
public:
    // The lines with one of the window's asset or graph titles, then every warning is cleared.
    static QStringList take() {
        QStringList ours;
        for (const QString& line : QtWarnings::take()) {
            if (line.startsWith("Export Asset: ") || line.startsWith("Import Asset: ") ||
                line.startsWith("Open Graph: ")) {
                ours.append(line);
            }
        }
        return ours;
    }
};

class AssetWindowTest : public WindowTest {
protected:
    AssetWindowTest() : startDirectory(QDir::currentPath()) {
        window.document().setFileDialog([this](const DocumentController::FileRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }
    ~AssetWindowTest() override { QDir::setCurrent(startDirectory); }

    QString file(const QString& name) const { return dir.filePath(name); }

    static QByteArray readAll(const QString& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    static void writeText(const QString& path, const QByteArray& text) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    }

    // The editor node whose engine node has the path; InvalidNodeId when none.
    nodegraph::NodeId editorNode(const QString& path) {
        for (nodegraph::NodeId id : model().allNodeIds()) {
            if (NodeDataModel* node = dataModel(id); node != nullptr && node->path() == path) {
                return id;
            }
        }
        return nodegraph::InvalidNodeId;
    }

    QPointF position(const QString& path) {
        return model().nodeData(editorNode(path), nodegraph::NodeRole::Position).toPointF();
    }

    bool wired(const QString& from, unsigned output, const QString& to, unsigned input) {
        return model().connectionExists({editorNode(from), output, editorNode(to), input});
    }

    // The asset document of geo1/subnet1 in a session of its own: box1 and merge1 inside,
    // merge1 fed by box1 and by the subnetwork's first input.
    static QByteArray sourceAsset() {
        EngineSession source;
        const int geo1 = source.create(0, "geo", "geo1");
        const int subnet = source.create(geo1, "subnet", "subnet1");
        const int box = source.create(subnet, "box", "box1");
        const int merge = source.create(subnet, "merge", "merge1");
        int32_t inputs = 0;
        zvComposeChildNodeList(source.id(), subnet, -1, ZV_NODEFLAGS_SUBNET_INPUT, 0, &inputs);
        std::vector<int32_t> ids(static_cast<size_t>(inputs > 0 ? inputs : 1), -1);
        zvGetComposedChildNodeList(source.id(), subnet, ids.data(), inputs);
        EXPECT_EQ(zvConnectNodeInput(source.id(), merge, 0, box, 0), ZV_RESULT_SUCCESS);
        EXPECT_EQ(zvConnectNodeInput(source.id(), merge, 1, ids[0], 0), ZV_RESULT_SUCCESS);
        int32_t length = 0;
        EXPECT_EQ(zvGetAssetStringBufLength(source.id(), subnet, &length), ZV_RESULT_SUCCESS);
        std::string text(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetAssetString(source.id(), text.data(), length), ZV_RESULT_SUCCESS);
        text.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
        return QByteArray::fromStdString(text);
    }

    QTemporaryDir dir;
    // The dialogs' answer; empty is a cancel.
    QString answer;
    std::vector<DocumentController::FileRequest> requests;
    WarningLog warnings;

private:
    QString startDirectory;
};
