#include "app/Unit1.h"

// Pages whose handlers are not connected yet.
void TForm1::ConnectMainPage() {}
