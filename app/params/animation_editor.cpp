/*
 * Keeps one animation editor window for the whole process and passes targets to it. Opening
 * creates the window on demand and sets its target before showing it, while the other two calls do
 * nothing unless it is visible.
 */
#include <QPointer>

#include "params/anim.h"
#include "params/curve_view.h"
#include "params/editor_window.h"

namespace Anim {

namespace {

// The one editor window; null before the first open and after the window was closed.
QPointer<EditorWindow>& editorWindow() {
    static QPointer<EditorWindow> window;
    return window;
}

}  // namespace

void openAnimationEditor(unsigned session, int node, int parm, int component, QWidget* parent) {
    QPointer<EditorWindow>& window = editorWindow();
    if (!window) {
        // parent counts only on the call that creates the window.
        window = new EditorWindow(parent);
    }
    window->setTarget(session, node, parm, component);
    window->show();
    window->raise();
    window->activateWindow();
}

void animationEditorRefresh() {
    EditorWindow* window = editorWindow();
    if (window == nullptr || !window->isVisible() || window->view()->node < 0) {
        return;
    }
    window->refresh();
}

void animationEditorSetNode(int node) {
    EditorWindow* window = editorWindow();
    if (window == nullptr || node < 0 || !window->isVisible()) {
        return;
    }
    // Keeps the view's session and names no parameter to focus.
    window->setTarget(window->view()->session, node, -1, 0);
}

}  // namespace Anim
