#include "params/parameter_panel.h"

QWidget* createParameterPanel(unsigned, int, QWidget*, const std::function<void(int)>&,
                              const std::function<void(int)>&, const std::function<void(int)>&) {
    return nullptr;
}

void refreshParameterPanel(QWidget*) {}
