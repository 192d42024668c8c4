#pragma once

class TDesignerDM;

// The designer window's show event: adds the "Designer" menu ("Skeniranje", "Tablice...")
// before Help and "About Orlinde..." at the end of Help, bound to the data module's
// actions. Sender is the designer window as a QObject; nothing happens without one, and
// anything else fails with an invalid-cast error.
void MainDesignerShow(TDesignerDM& dm, void* Sender);
