package skyvolt.test;

import java.util.ArrayList;
import java.util.List;

/** The host activity's four static methods, recording what reaches them. */
public final class TestHost {
    static final char SEP = '\u0001';
    private static final List<String> calls = new ArrayList<>();

    public static void showBrowser(String url) {
        if ("throw".equals(url)) throw new IllegalStateException("a faulty host");
        calls.add("showBrowser" + SEP + url);
    }

    public static void showAllJNI() {
        calls.add("showAllJNI");
    }

    public static void hideAllJNI() {
        calls.add("hideAllJNI");
    }

    public static void btnTweete(String text, String image) {
        calls.add("btnTweete" + SEP + text + SEP + image);
    }

    /** The calls so far, each as its method and arguments joined by U+0001; then forgets them. */
    public static synchronized String[] take() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }
}
