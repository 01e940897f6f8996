#pragma once
// The PDF viewer's place in the viewer registry: ".pdf" files open in a tab, with the Secured
// restrictions of their row.
class TViewerRegistry;

void RegisterPdfViewer(TViewerRegistry& registry);
