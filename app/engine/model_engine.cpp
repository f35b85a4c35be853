/*
 * Defines the shared engine pointer and editor hooks, both initially empty.
 */
#include "engine/model_engine.h"

IEngine* s_model_engine = nullptr;
ModelEditorHooks s_model_hooks;
