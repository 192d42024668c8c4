#pragma once

#include "ReportComponent.h"

// A band of a report page: title, headers, footers, data bands and the like.
class TfrxBand : public TfrxComponent {
public:
    using TfrxComponent::TfrxComponent;
};

// A band printed once per record of its dataset (master, detail, subdetail).
class TfrxDataBand : public TfrxBand {
public:
    TfrxDataBand() : TfrxBand(QByteArrayLiteral("TfrxMasterData")) {}
    using TfrxBand::TfrxBand;
};
