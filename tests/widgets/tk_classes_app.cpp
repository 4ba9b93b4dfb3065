// The widget library's application class in `tk-driver run`: the driver's application is an
// FXQuorvelApp, so widget-library windows find the picture caches and the GUI lock they use.
