#include "app/Unit1.h"

void TForm1::ConnectPageHandlers() {}
void TForm1::PrepareMeasuringCell() {}
