package org.libsdl.app;

public class SDLActivity extends android.app.Activity {
    protected static android.view.ViewGroup mLayout;
    protected String[] getLibraries() { throw new RuntimeException("Stub!"); }
    @Override protected void onCreate(android.os.Bundle savedInstanceState) { throw new RuntimeException("Stub!"); }
    @Override protected void onDestroy() { throw new RuntimeException("Stub!"); }
}
