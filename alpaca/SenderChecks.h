// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "alpaca/Request.h"

#include <QString>

namespace alpaca {

// A page of another site may be served from a name it made resolve to this
// computer (DNS rebinding); its requests still carry that name. True for
// an IP address, localhost and this computer's own names; an empty Host
// (HTTP/1.0, a script) is taken.
bool namesThisComputer(const QString& host);

// Whether a request that changes something comes from the driver's own
// pages, never from a page of another site open in the same browser. A
// request naming no page at all (curl, a script) is taken.
bool fromOwnPage(const Request::Sender& sender);

}  // namespace alpaca
