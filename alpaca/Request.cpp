#include "alpaca/Request.h"

namespace alpaca {

namespace {

Reply plainText(int status, const QString& text) {
    return {status, QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8()};
}

}  // namespace

Reply badRequest(const QString& reason) {
    return plainText(400, reason);
}

Reply notFound(const QString& reason) {
    return plainText(404, reason);
}

Reply forbidden(const QString& reason) {
    return plainText(403, reason);
}

Reply htmlPage(const QString& html) {
    return {200, QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8()};
}

}  // namespace alpaca
