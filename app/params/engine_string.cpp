/*
 * Asks the engine for the length, fills a buffer of that size and decodes it as UTF-8 up to the
 * first null byte; a negative handle or a failed length query gives an empty string.
 */
#include "params/engine_string.h"

#include <zorvan.h>

#include <QByteArray>

namespace ParamsPanel {

QString engineString(unsigned session, int handle) {
    if (handle < 0) {
        return {};
    }
    int32_t length = 0;
    if (zvGetStringBufLength(session, handle, &length) != ZV_RESULT_SUCCESS || length <= 0) {
        return {};
    }
    QByteArray buffer(length, '\0');
    zvGetString(session, handle, buffer.data(), length);
    return QString::fromUtf8(buffer.constData(),
                             static_cast<qsizetype>(qstrnlen(buffer.constData(), length)));
}

}  // namespace ParamsPanel
