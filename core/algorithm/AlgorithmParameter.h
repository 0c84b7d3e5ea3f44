// One named parameter of an algorithm. In a descriptor its value is the
// default; in the list given to create it is the value to use.
#pragma once

#include <QString>
#include <QVariant>

struct AlgorithmParameter {
    QString name;
    QString description;
    QVariant value;
};
