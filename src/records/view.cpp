// The single instances of the records in view.h.
#include "records/view.h"

DirtyRectRecord DirtyRect;
// Shares DirtyRect's type, so it too starts as an empty area.
ToolBlitRectRecord ToolBlitRect;
ToolOutlineRecord ToolOutline;
NodeScreenCacheRecord NodeScreenCache;
GridViewRecord GridView;
ViewStateRecord ViewState;
DifferenceOverlayRecord DifferenceOverlay;
ViewSurfaceRecord ViewSurface;
// Its label strings are built during static initialisation, so initialisers of globals in other
// files must not read them.
CommandPanelRecord CommandPanel;
ToolParameterLabelsRecord ToolParameterLabels;
ToolWindowLayoutRecord ToolWindowLayout;
ToolDialogStateRecord ToolDialogState;
MeasureResultRecord MeasureResult;
GdiResourcesRecord GdiResources;
ToolDisplayRecord ToolDisplay;
