package com.skyvoltgames.skyvolt;

import android.content.Intent;
import android.net.Uri;
import android.os.Bundle;
import android.util.Log;
import android.view.View;
import android.widget.RelativeLayout;
import org.libsdl.app.SDLActivity;

/**
 * The host activity. SDL runs the game in its own thread; the game calls the four static methods
 * below from that thread, through JNI. They return at once and never let an exception reach the
 * native caller: what touches the user interface is posted to the UI thread.
 */
public class AppActivity extends SDLActivity {
    private static final String TAG = "skyvolt";
    private static final int BANNER_DP = 50;
    private static final int BANNER_COLOUR = 0xFF1D3557;

    private static volatile AppActivity current;
    private View banner;
    private RelativeLayout.LayoutParams bannerPlace;

    /** Everything native (engine, game, SDL and its libraries) is linked into one library. */
    @Override
    protected String[] getLibraries() {
        return new String[] {"main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        current = this;
    }

    @Override
    protected void onDestroy() {
        if (current == this) current = null;
        super.onDestroy();
    }

    /** Opens a web or store page with the system's view action; nothing but http and https. */
    public static void showBrowser(String url) {
        try {
            final AppActivity activity = current;
            if (activity == null || url == null) return;
            final Uri uri = Uri.parse(url);
            final String scheme = uri.getScheme();
            if (!"http".equalsIgnoreCase(scheme) && !"https".equalsIgnoreCase(scheme)) {
                Log.w(TAG, "showBrowser: not a web address");
                return;
            }
            activity.runOnUiThread(new Runnable() {
                @Override
                public void run() {
                    try {
                        activity.startActivity(new Intent(Intent.ACTION_VIEW, uri));
                    } catch (RuntimeException e) {
                        Log.w(TAG, "showBrowser: " + e);
                    }
                }
            });
        } catch (Throwable t) {
            Log.w(TAG, "showBrowser: " + t);
        }
    }

    /** Shares the text and a picture of the assets through the system's share sheet. */
    public static void btnTweete(final String text, String image) {
        try {
            final AppActivity activity = current;
            if (activity == null) return;
            // A file path cannot be shared: the picture goes out as a content address.
            final Uri picture = AssetShareProvider.uriFor(activity.getPackageName(), image);
            activity.runOnUiThread(new Runnable() {
                @Override
                public void run() {
                    try {
                        Intent send = new Intent(Intent.ACTION_SEND);
                        send.putExtra(Intent.EXTRA_TEXT, text);
                        if (picture != null) {
                            send.setType("image/png");
                            send.putExtra(Intent.EXTRA_STREAM, picture);
                            send.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
                        } else {
                            send.setType("text/plain");
                        }
                        activity.startActivity(Intent.createChooser(send, null));
                    } catch (RuntimeException e) {
                        Log.w(TAG, "btnTweete: " + e);
                    }
                }
            });
        } catch (Throwable t) {
            Log.w(TAG, "btnTweete: " + t);
        }
    }

    /** Shows the host's banner strip (while the result screen is up). */
    public static void showAllJNI() {
        setBannerVisible(true);
    }

    public static void hideAllJNI() {
        setBannerVisible(false);
    }

    private static void setBannerVisible(final boolean visible) {
        try {
            final AppActivity activity = current;
            if (activity == null) return;
            activity.runOnUiThread(new Runnable() {
                @Override
                public void run() {
                    try {
                        View strip = activity.banner();
                        if (strip == null) return;
                        if (visible) activity.fitBannerHeight();
                        strip.setVisibility(visible ? View.VISIBLE : View.GONE);
                    } catch (RuntimeException e) {
                        Log.w(TAG, "banner: " + e);
                    }
                }
            });
        } catch (Throwable t) {
            Log.w(TAG, "banner: " + t);
        }
    }

    // UI thread only. Made when first shown, at the bottom of SDL's layout, with SDL's surface
    // laid out above it: while it shows, the surface is shorter by its height and the game lays
    // itself out in what is left (as the desktop does beside its strip), nothing of it covered.
    private View banner() {
        if (banner == null && mLayout != null && mSurface != null) {
            View strip = new View(this);
            strip.setId(View.generateViewId());
            strip.setBackgroundColor(BANNER_COLOUR);
            RelativeLayout.LayoutParams place = new RelativeLayout.LayoutParams(
                RelativeLayout.LayoutParams.MATCH_PARENT, bannerHeight());
            place.addRule(RelativeLayout.ALIGN_PARENT_BOTTOM);
            strip.setVisibility(View.GONE);
            mLayout.addView(strip, place);
            RelativeLayout.LayoutParams above = new RelativeLayout.LayoutParams(
                RelativeLayout.LayoutParams.MATCH_PARENT, RelativeLayout.LayoutParams.MATCH_PARENT);
            above.addRule(RelativeLayout.ABOVE, strip.getId());
            // While the strip is gone the surface reaches the bottom again.
            above.alignWithParent = true;
            mSurface.setLayoutParams(above);
            banner = strip;
            bannerPlace = place;
        }
        return banner;
    }

    private int bannerHeight() {
        return Math.round(BANNER_DP * getResources().getDisplayMetrics().density);
    }

    // UI thread only. The display size may have changed since (the activity takes that change
    // itself, without being made anew).
    private void fitBannerHeight() {
        int height = bannerHeight();
        if (bannerPlace.height == height) return;
        bannerPlace.height = height;
        banner.setLayoutParams(bannerPlace);
    }
}
