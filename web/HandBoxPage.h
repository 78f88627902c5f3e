#pragma once

#include <QString>

namespace web {

// The HTML of /handbox: a page that draws whatever forms the driver sends
// over its WebSocket (socketPort, on the page's own host) and sends a
// person's input back. It needs nothing from elsewhere.
QString handBoxPage(quint16 socketPort);

}  // namespace web
