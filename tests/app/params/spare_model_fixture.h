// The interface editor's model read from nodes of a real session, without its dialog.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "params/interface_model.h"
#include "params/interface_read.h"
#include "params/spare_node.h"
#include "params_fixture.h"

class SpareModelTest : public ParamsTest {
protected:
    using Model = ParamsPanel::InterfaceModel;
    using Texts = std::vector<std::string>;
    static constexpr int kRoot = Model::rootId;

    SpareModelTest() {
        box = create(geo, "box", "box1");
        plain = create(geo, "null", "null1");
    }

    ParamsPanel::InterfaceRead read(int node, const QString& select = {}) {
        const ParamsPanel::SpareNode engine(session, node);
        return ParamsPanel::readInterface(engine, engine.path(), select, model);
    }

    // Loads /obj/geo1/null1 with the spare objects given as JSON; the node's id, -1 when refused.
    int loadNull(const std::string& spare) {
        const std::string document = R"({"format": "zorvan.graph", "version": 1, "time": 0,
            "timeline": {"fps": 60, "start": 0, "end": 4}, "nodes": [
            {"path": "/obj/geo1", "type": "geo", "parms": {}},
            {"path": "/obj/geo1/null1", "type": "null", "spare": [)" +
                                     spare + R"(], "parms": {}}]})";
        if (zvLoadGraphString(session, document.c_str(), 0) != ZV_RESULT_SUCCESS) {
            return -1;
        }
        int32_t count = 0;
        zvComposeChildNodeList(session, 0, 0, 0, 1, &count);
        std::vector<int32_t> ids(static_cast<size_t>(count));
        zvGetComposedChildNodeList(session, 0, ids.data(), count);
        for (const int32_t id : ids) {
            if (ParamsPanel::SpareNode(session, id).path() == QStringLiteral("/obj/geo1/null1")) {
                return id;
            }
        }
        return -1;
    }

    // The parameter type row with that label.
    static int row(const char* label) {
        for (int index = 0; index < static_cast<int>(ParamsPanel::parmTypeTable.size()); ++index) {
            if (QLatin1String(ParamsPanel::parmTypeTable[index].label) == QLatin1String(label)) {
                return index;
            }
        }
        ADD_FAILURE() << "no type " << label;
        return -1;
    }

    // Adds a parameter of the type with that label where a double click puts it while current
    // is selected; its id.
    int addAfter(const char* type, int current) {
        const Model::Place place = model.placeAfter(current);
        return model.addParameter(row(type), place.parent, place.position);
    }

    // The id of the one description named name, else -1.
    int idOf(const QString& name) const {
        int found = -1;
        for (auto entry = model.descriptions().cbegin(); entry != model.descriptions().cend(); ++entry) {
            if (entry->name == name) {
                EXPECT_EQ(found, -1) << "two parameters named " << name.toStdString();
                found = entry.key();
            }
        }
        return found;
    }

    ParamsPanel::ParmDescription& described(const QString& name) {
        ParamsPanel::ParmDescription* description = model.description(idOf(name));
        EXPECT_NE(description, nullptr) << name.toStdString();
        return description != nullptr ? *description : missing;
    }

    // The tree texts of parent's children.
    Texts texts(int parent) const {
        Texts result;
        for (const int id : model.children(parent)) {
            result.push_back(ParamsPanel::itemText(*model.description(id)).toStdString());
        }
        return result;
    }

    Model model;
    ParamsPanel::ParmDescription missing;
    int box = -1;
    int plain = -1;  // a node without parameters of its own
};
