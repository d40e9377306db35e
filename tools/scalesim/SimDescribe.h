#pragma once

#include <QByteArray>
#include <QString>

// What a simulated scale received, in a line a person can read (the tarvik-scalesim tool).
namespace scalesim {

QString DescribeAstraXT(const QByteArray& unit);
QString DescribeAcBc4000(const QByteArray& unit);
QString DescribeAClas(const QByteArray& datagram);

}  // namespace scalesim
