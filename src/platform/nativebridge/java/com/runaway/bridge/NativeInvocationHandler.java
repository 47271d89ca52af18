package com.runaway.bridge;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * Lets native code implement a Java interface: every call of the proxy's interface methods goes
 * to the native side with the method's name and its arguments. The native side is found by an
 * id; once it has let the proxy go, calls are dropped there.
 */
public final class NativeInvocationHandler implements InvocationHandler {
    private final long id;

    private NativeInvocationHandler(long id) {
        this.id = id;
    }

    public static Object newProxy(String interfaceName, long id) throws ClassNotFoundException {
        ClassLoader loader = NativeInvocationHandler.class.getClassLoader();
        Class<?> iface = Class.forName(interfaceName, true, loader);
        return Proxy.newProxyInstance(iface.getClassLoader(), new Class<?>[] {iface}, new NativeInvocationHandler(id));
    }

    @Override
    public Object invoke(Object proxy, Method method, Object[] args) {
        if (method.getDeclaringClass() == Object.class) {
            switch (method.getName()) {
                case "equals": return proxy == args[0];
                case "hashCode": return System.identityHashCode(proxy);
                default: return "NativeProxy#" + id;
            }
        }
        dispatch(id, method.getName(), args == null ? new Object[0] : args);
        Class<?> r = method.getReturnType();
        if (r == boolean.class) return Boolean.FALSE;
        if (r == int.class) return 0;
        if (r == long.class) return 0L;
        if (r == float.class) return 0f;
        if (r == double.class) return 0d;
        if (r == short.class) return (short) 0;
        if (r == byte.class) return (byte) 0;
        if (r == char.class) return (char) 0;
        return null;
    }

    private static native void dispatch(long id, String method, Object[] args);
}
