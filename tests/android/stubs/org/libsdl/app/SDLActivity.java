package org.libsdl.app;

import android.content.Context;
import android.content.res.Configuration;
import android.os.Bundle;
import android.view.ViewGroup;

/** SDL 2.26's activity as a subclass sees it: its shared fields and what it lets one override. */
public class SDLActivity extends android.app.Activity {
    protected static SDLActivity mSingleton;
    protected static SDLSurface mSurface;
    protected static ViewGroup mLayout;
    protected static Thread mSDLThread;

    protected SDLSurface createSDLSurface(Context context) { throw new RuntimeException("Stub!"); }
    protected String getMainSharedObject() { throw new RuntimeException("Stub!"); }
    protected String getMainFunction() { throw new RuntimeException("Stub!"); }
    protected String[] getLibraries() { throw new RuntimeException("Stub!"); }
    public void loadLibraries() { throw new RuntimeException("Stub!"); }
    protected String[] getArguments() { throw new RuntimeException("Stub!"); }
    public static void initialize() { throw new RuntimeException("Stub!"); }
    @Override protected void onCreate(Bundle savedInstanceState) { throw new RuntimeException("Stub!"); }
    @Override protected void onPause() { throw new RuntimeException("Stub!"); }
    @Override protected void onResume() { throw new RuntimeException("Stub!"); }
    @Override protected void onStop() { throw new RuntimeException("Stub!"); }
    @Override protected void onStart() { throw new RuntimeException("Stub!"); }
    @Override public void onWindowFocusChanged(boolean hasFocus) { throw new RuntimeException("Stub!"); }
    @Override public void onLowMemory() { throw new RuntimeException("Stub!"); }
    @Override public void onConfigurationChanged(Configuration newConfig) { throw new RuntimeException("Stub!"); }
    @Override protected void onDestroy() { throw new RuntimeException("Stub!"); }
    @Override public void onBackPressed() { throw new RuntimeException("Stub!"); }
    protected boolean onUnhandledMessage(int command, Object param) { throw new RuntimeException("Stub!"); }
    public static boolean sendMessage(int command, int param) { throw new RuntimeException("Stub!"); }
    public static void setWindowStyle(boolean fullscreen) { throw new RuntimeException("Stub!"); }
    public static Context getContext() { throw new RuntimeException("Stub!"); }
}
