// The table area of the machine state screens.
//
// Placeholder: nothing is prepared. Missing: the vertical scroller view around
// the table, sized to height, and its place in the common view list.
#include "screens/maintenanceTable.h"

#include "src/diagLog.h"

void maintenance_prepareTable(T_VIEW* table, uint16_t height) {
    diag_logmsg(LOG_VIEWS | LOG_DEBUG, "maintenance_prepareTable %s %d (table area not built yet)",
                table != nullptr ? getViewName(table) : "none", height);
}
